// The picture's archive form: the stored kind for each picture, round trips, and forms
// that lie about their lengths.
#include "labeldoc/image/tests/ImageTestSupport.h"
#include "platform/mfc/afxarch.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace image_test;

namespace
{

// Returns the archive form of the picture as bytes. Storing can change the picture: a JPEG form
// leaves its quality at 100, so callers that need the old attributes copy them first.
std::vector<BYTE> store(CRasterImage& image, BOOL alpha)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    image.Serialize(ar, alpha);
    // Closing flushes the archive's buffer into the file; before that the length and contents may
    // be incomplete.
    ar.Close();
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// Loads a form followed by a marker word; true when the archive stood just after the form.
bool load(CRasterImage& image, std::vector<BYTE> bytes, BOOL alpha)
{
    const DWORD marker = 0xC0FFEE11;
    // The vector is a copy, so the marker does not reach the caller's bytes. It reads back intact
    // only if Serialize consumed exactly the form, no more and no less.
    bytes.insert(
        bytes.end(), reinterpret_cast<const BYTE*>(&marker), reinterpret_cast<const BYTE*>(&marker) + 4);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    image.Serialize(ar, alpha);
    DWORD after = 0;
    ar >> after;
    return after == marker;
}

// The first word tells the kinds apart: the byte count of a raw DIB, or 0 when an encoded picture
// follows with its own length word. Needs at least 4 bytes.
int32_t firstWord(const std::vector<BYTE>& bytes)
{
    int32_t v;
    memcpy(&v, bytes.data(), 4);
    return v;
}

// A 13 x 9 picture whose odd width forces row padding: 13 pixels of 3 bytes are 39, stored as 40.
// Palette entry 0 is 0, 255, 0, so the palette is not grey and an 8-bit pattern takes the raw form
// unless a test calls SetGrayPalette.
CRasterImage pattern(int bits)
{
    CRasterImage image(13, 9, bits, IMAGE_FORMAT_BMP);
    for (int i = 0; i < image.GetNumColors(); ++i)
        image.SetPaletteColor(i, BYTE(i * 7), BYTE(255 - i), BYTE(i * 3));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            if (bits <= 8)
                image.SetPixelIndex(x, y, BYTE(x + y));
            else
                image.SetPixelColor(x, y, RGBQUAD { BYTE(x * 19), BYTE(y * 23), BYTE(x * y), 0 });
        }
    return image;
}

// Peak signal-to-noise ratio in decibels, higher meaning closer. A mean squared error of 65 gives
// about 30 dB, and one of about 206 gives 25. The first string must not be empty, and the second
// must be at least as long.
double psnr(const std::string& a, const std::string& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double d = double(BYTE(a[i])) - double(BYTE(b[i]));
        sum += d * d;
    }
    double mse = sum / double(a.size());
    // Equal pictures would divide by zero, so they get 99, above each bound used here.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(ArchiveForm, ColourPalettesAreStoredAsRawDibsAndComeBackExactly)
{
    for (int bits : { 1, 4, 8 }) {
        CRasterImage image = pattern(bits);
        image.SetXDpi(96);
        std::vector<BYTE> bytes = store(image, FALSE);
        EXPECT_EQ(firstWord(bytes), int32_t(image.GetSize())) << bits;
        EXPECT_EQ(bytes.size(), 4 + image.GetSize());
        CRasterImage back;
        ASSERT_TRUE(load(back, bytes, FALSE));
        EXPECT_EQ(back.GetBpp(), bits);
        EXPECT_EQ(topDownRgb(back), topDownRgb(image)) << bits;
        EXPECT_EQ(back.GetXDpi(), 96);
        EXPECT_EQ(back.GetJpegQuality(), 75);
    }
    // 8 bits with a colour palette: 4 + 40 + 1024 + image size.
    CRasterImage eight = pattern(8);
    // For this picture the rows are 13 bytes padded to 16, so the pixels take 9 x 16 = 144 bytes
    // and the form 1212.
    EXPECT_EQ(store(eight, FALSE).size(), 4u + 40 + 1024 + eight.Header().biSizeImage);
}

TEST(ArchiveForm, GreyAndTrueColourAreStoredAsJpegAtQuality100)
{
    for (int bits : { 8, 24 }) {
        CRasterImage image = pattern(bits);
        if (bits == 8)
            image.SetGrayPalette();
        std::vector<BYTE> bytes = store(image, FALSE);
        EXPECT_EQ(firstWord(bytes), 0);
        // The encoded data starts at byte 8, after the zero word and the length word; FF D8 is the
        // JPEG start marker.
        EXPECT_EQ(bytes[8], 0xFF);
        EXPECT_EQ(bytes[9], 0xD8);
        // Checked on the source picture: storing it has set its quality, not just that of the
        // written data.
        EXPECT_EQ(image.GetJpegQuality(), 100);
        CRasterImage back;
        ASSERT_TRUE(load(back, bytes, FALSE));
        EXPECT_EQ(back.GetBpp(), bits);
        EXPECT_GT(psnr(topDownRgb(back), topDownRgb(image)), 30.0) << bits;
    }
}

TEST(ArchiveForm, RepeatedSavesDriftOnlySlightly)
{
    // Every save re-encodes at quality 100: pictures drift a little, within a bound.
    CRasterImage original = pattern(24);
    CRasterImage image = pattern(24);
    for (int cycle = 0; cycle < 5; ++cycle) {
        CRasterImage back;
        ASSERT_TRUE(load(back, store(image, FALSE), FALSE));
        // The loaded picture becomes the next cycle's source, so losses add up over five saves and
        // are measured against the untouched original.
        image.Transfer(back);
    }
    EXPECT_GT(psnr(topDownRgb(image), topDownRgb(original)), 25.0);
}

TEST(ArchiveForm, AlphaOrTransparentFlagStoresPng)
{
    CRasterImage image = pattern(24);
    ASSERT_TRUE(image.AlphaCreate());
    // Row 4 gets alpha values from 0 to 240, which must come back exactly, as PNG is lossless.
    for (int x = 0; x < 13; ++x)
        image.AlphaSetAt(x, 4, BYTE(x * 20));
    std::vector<BYTE> bytes = store(image, TRUE);
    // Byte 8 is the 0x89 that opens the PNG signature, so the letters start at 9.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()) + 9, 3), "PNG");
    CRasterImage back;
    ASSERT_TRUE(load(back, bytes, TRUE));
    EXPECT_EQ(topDownRgb(back), topDownRgb(image));
    EXPECT_EQ(topDownAlpha(back), topDownAlpha(image));

    CRasterImage flagged = pattern(24);
    // The flag alone selects PNG, even though the alpha argument is FALSE.
    flagged.Info().useTransparentColour = 1;
    bytes = store(flagged, FALSE);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()) + 9, 3), "PNG");
    CRasterImage flaggedBack;
    // The reading picture gets the flag before the load, because it is passed outside the form,
    // like the alpha argument.
    flaggedBack.Info().useTransparentColour = 1;
    ASSERT_TRUE(load(flaggedBack, bytes, FALSE));
    EXPECT_EQ(topDownRgb(flaggedBack), topDownRgb(flagged));
}

TEST(ArchiveForm, StoredAttributesAreAppliedOverTheDecodedPicture)
{
    CRasterImage image = pattern(24);
    image.SetJpegQuality(75);
    image.SetTransparentIndex(3);
    // Copied before store, which raises the picture's quality to 100; the record keeps 75.
    RasterImageInfo stored = image.Info();
    std::vector<BYTE> bytes = store(image, FALSE);
    CRasterImage back;
    back.ApplyStoredInfo(stored);
    ASSERT_TRUE(load(back, bytes, FALSE));
    // Applied again after the load, so that the record's quality and transparent index lie over
    // the decoded picture.
    back.ApplyStoredInfo(stored);
    EXPECT_EQ(back.GetJpegQuality(), 75);
    EXPECT_EQ(back.GetTransparentIndex(), 3);
    EXPECT_EQ(back.GetRowStride(), 40);

    // A stored record that disagrees with the pixels keeps the pixels' geometry.
    RasterImageInfo lying = stored;
    lying.rowStride = 4000;
    lying.colourType = IMAGE_COLOUR_PALETTE;
    // Fills the text without a terminator; applying the record must still leave a terminated
    // string, cut to 255 characters.
    memset(lying.lastError, 'x', sizeof lying.lastError);
    back.ApplyStoredInfo(lying);
    EXPECT_EQ(back.GetRowStride(), 40);
    EXPECT_EQ(back.GetColourType(), IMAGE_COLOUR_RGB);
    EXPECT_EQ(strlen(back.GetLastError()), 255u);
}

TEST(ArchiveForm, LengthsAreCheckedAgainstTheArchive)
{
    auto word = [](std::vector<BYTE>& out, int32_t v) {
        out.insert(out.end(), reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4);
    };
    CRasterImage eight = pattern(8);
    std::vector<BYTE> dib = store(eight, FALSE);

    // n beyond the archive, and m beyond the archive: the archive ends there.
    for (int kind = 0; kind < 2; ++kind) {
        // Kind 0 claims 2^30 bytes of raw DIB; kind 1 has a zero word first, so the same claim is
        // the encoded length. Just 16 bytes follow in both.
        std::vector<BYTE> form;
        if (kind)
            word(form, 0);
        word(form, 1 << 30);
        form.insert(form.end(), 16, 0);
        CRasterImage image;
        CMemFile file(form.data(), UINT(form.size()));
        CArchive ar(&file, CArchive::load);
        bool threw = false;
        try {
            image.Serialize(ar, FALSE);
        } catch (CArchiveException* e) {
            // The exception must be end of file and the picture must stay empty. The load helper
            // does not catch, so the archive is opened here.
            threw = e->m_cause == CArchiveException::endOfFile;
            e->Delete();
        }
        EXPECT_TRUE(threw) << kind;
        EXPECT_FALSE(image.IsValid());
    }

    // Fewer than 40 bytes: dropped, the document goes on after them.
    std::vector<BYTE> shortForm;
    word(shortForm, 12);
    // Skips the length word of the stored form and takes the first 12 bytes of its DIB header.
    shortForm.insert(shortForm.end(), dib.begin() + 4, dib.begin() + 16);
    CRasterImage dropped;
    EXPECT_TRUE(load(dropped, shortForm, FALSE));
    EXPECT_FALSE(dropped.IsValid());

    // A DIB shorter than its header says: what is there is taken, nothing beyond it.
    std::vector<BYTE> truncated;
    // The 50 pixel bytes cover three rows of 16 and 2 bytes of the fourth. Pixel (1, 0) lies in
    // the first stored row and survives; (1, 8) was 9 in the source and must read 0, as its row is
    // absent.
    word(truncated, 40 + 1024 + 50);
    truncated.insert(truncated.end(), dib.begin() + 4, dib.begin() + 4 + 40 + 1024 + 50);
    CRasterImage part;
    EXPECT_TRUE(load(part, truncated, FALSE));
    ASSERT_TRUE(part.IsValid());
    EXPECT_EQ(part.GetPixelIndex(1, 0), eight.GetPixelIndex(1, 0));
    EXPECT_EQ(part.GetPixelIndex(1, 8), 0);

    // An encoded form that does not decode: empty picture, archive after the form.
    std::vector<BYTE> junk;
    word(junk, 0);
    word(junk, 5);
    // The five bytes match their length word, so the marker after them must still be found
    // although decoding fails.
    junk.insert(junk.end(), { 1, 2, 3, 4, 5 });
    CRasterImage empty;
    EXPECT_TRUE(load(empty, junk, FALSE));
    EXPECT_FALSE(empty.IsValid());

    // A header asking for a picture beyond the limits.
    std::vector<BYTE> huge(dib.begin(), dib.end());
    int32_t width = 1 << 30;
    // Byte 8 is the width field: 4 bytes of length word, then 4 of header size. The length word
    // stays true, so the form is consumed whole even though the picture is refused.
    memcpy(huge.data() + 8, &width, 4);
    CRasterImage refused;
    EXPECT_TRUE(load(refused, huge, FALSE));
    EXPECT_FALSE(refused.IsValid());
}
