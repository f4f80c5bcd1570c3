// The MP3 reader against files made by lame, ffmpeg, id3v2 and eyeD3 and read by mediainfo,
// ffprobe and id3v2, and against small hand-made files (fixtures/make_malformed_mp3.py).
#include "labelapp/tracks/Mp3Info.h"

#include "platform/mfc/afxfile.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using testing_support::sourcePath;
using testing_support::TempDir;

namespace
{

std::string fixture(const std::string& name)
{
    return sourcePath("labelapp/tracks/tests/fixtures/mp3/" + name);
}

std::vector<std::vector<std::string>> readTable(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> row;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// One test makes the peers' files (a few seconds of encoding) and checks all of them.
TEST(Mp3InfoPeers, AgreesWithMediainfoFfprobeAndId3v2)
{
    TempDir dir;
    const std::string script = sourcePath("labelapp/tracks/tests/fixtures/make_encoded.sh");
    ASSERT_EQ(std::system(("bash '" + script + "' '" + dir.path().string() + "'").c_str()), 0);

    // Whole seconds of ffprobe's duration: the frames counted by the Info frame lame writes, or
    // the audio's size at its constant bitrate (ffmpeg without that frame).
    const auto formats = readTable(dir.file("formats.tsv"));
    ASSERT_EQ(formats.size(), 13u);
    for (const auto& row : formats) {
        ASSERT_EQ(row.size(), 6u);
        SCOPED_TRACE(row[0]);
        CMp3Info info;
        ASSERT_TRUE(info.Open(CString(dir.file(row[0]))));
        EXPECT_EQ(info.m_nVersion, std::stoi(row[1]));
        EXPECT_EQ(info.m_nLayer, std::stoi(row[2]));
        EXPECT_EQ(info.m_nBitrate, std::stoi(row[3]));
        EXPECT_EQ(info.m_nSampleRate, std::stoi(row[4]));
        EXPECT_EQ(info.m_nFrames, 6);
        EXPECT_EQ(info.m_nFlags, CMp3Info::flagFrames);
        EXPECT_EQ(info.m_nDuration, int(std::stod(row[5])));
    }

    const auto tags = readTable(dir.file("tags.tsv"));
    ASSERT_EQ(tags.size(), 2u);
    for (const auto& row : tags) {
        ASSERT_EQ(row.size(), 7u);
        SCOPED_TRACE(row[0]);
        CMp3Info info(CString(dir.file(row[0])));
        EXPECT_EQ(info.m_nFlags, CMp3Info::flagTag | CMp3Info::flagFrames);
        EXPECT_EQ(info.GetTitle().str(), row[1]);
        EXPECT_EQ(info.GetArtist().str(), row[2]);
        EXPECT_EQ(info.m_strAlbum.str(), row[3]);
        EXPECT_EQ(info.m_strYear.str(), row[4]);
        EXPECT_EQ(info.m_strComment.str(), row[5]);
        EXPECT_EQ(info.m_nTrack, std::stoi(row[6]));
        EXPECT_EQ(info.GetPath().str(), dir.file(row[0]));
    }

    // eyeD3's ID3v2 tag with lyrics and padding, longer than the sync search, is stepped over.
    CMp3Info behind(CString(dir.file("long_id3v2.mp3")));
    EXPECT_GT(behind.m_nAudioStart, 12000u);
    EXPECT_EQ(behind.m_nFrames, 6);
    EXPECT_EQ(behind.m_nDuration, 5);
    EXPECT_EQ(behind.m_nFlags, CMp3Info::flagFrames);

    // ID3v2.3 and ID3v2.4 tags of id3v2 and eyeD3 with Japanese texts and cover art, before
    // constant and variable bitrate audio: ffprobe's time; titles come from ID3v1 only.
    const auto tagged = readTable(dir.file("tagged.tsv"));
    ASSERT_EQ(tagged.size(), 7u);
    for (const auto& row : tagged) {
        ASSERT_EQ(row.size(), 2u);
        SCOPED_TRACE(row[0]);
        CMp3Info info(CString(dir.file(row[0])));
        EXPECT_EQ(info.m_nDuration, int(std::stod(row[1])));
        EXPECT_EQ(info.m_nAudioStart > 0, row[0] != "cbr.mp3" && row[0] != "vbr.mp3");
        const bool v1 = row[0] == "both_tags_vbr_mpeg2.mp3";
        EXPECT_EQ(info.m_nFlags, CMp3Info::flagFrames | (v1 ? CMp3Info::flagTag : 0));
        EXPECT_EQ(info.GetTitle().str(), v1 ? "Title One" : "");
        EXPECT_EQ(info.GetArtist().str(), v1 ? "Version One" : "");
    }
}

struct HandMade {
    const char* file;
    int frames, bitrate, version, layer, rate, flags;
};

TEST(Mp3Info, StopsAtBrokenHeadersWithoutADuration)
{
    const HandMade cases[] = {
        // Layer I, 32 kbit/s at 44.1 kHz with padding: 36-byte frames.
        { "layer1.mp3", 6, 32, 3, 1, 44100, CMp3Info::flagFrames },
        // Bitrate index 15 is no frame at the start, and ends the count after three good ones.
        { "layer1_bad_bitrate.mp3", 0, 0, 0, 0, 0, 0 },
        { "bad_bitrate_fourth.mp3", 3, 128, 3, 3, 48000, CMp3Info::flagFrames },
        // No frame length (free format, a reserved layer) or no rate (a reserved version or
        // index): no frames at all.
        { "free_format.mp3", 0, 0, 0, 0, 0, 0 },
        { "reserved_layer.mp3", 0, 0, 0, 0, 0, 0 },
        { "reserved_version.mp3", 0, 0, 0, 0, 0, 0 },
        { "reserved_rate.mp3", 0, 0, 0, 0, 0, 0 },
        // A reserved index after the first header keeps the rate before it.
        { "reserved_rate_later.mp3", 6, 128, 3, 3, 48000, CMp3Info::flagFrames },
        { "five_frames.mp3", 5, 128, 3, 3, 48000, CMp3Info::flagFrames },
        // The sync search looks at 10001 positions, not one more.
        { "sync_at_10000.mp3", 6, 128, 3, 3, 48000, CMp3Info::flagFrames },
        { "sync_at_10001.mp3", 0, 0, 0, 0, 0, 0 },
    };
    for (const HandMade& c : cases) {
        SCOPED_TRACE(c.file);
        CMp3Info info;
        ASSERT_TRUE(info.Open(CString(fixture(c.file))));
        EXPECT_EQ(info.m_nFrames, c.frames);
        EXPECT_EQ(info.m_nBitrate, c.bitrate);
        EXPECT_EQ(info.m_nVersion, c.version);
        EXPECT_EQ(info.m_nLayer, c.layer);
        EXPECT_EQ(info.m_nSampleRate, c.rate);
        EXPECT_EQ(info.m_nFlags, c.flags);
        EXPECT_EQ(info.m_nDuration, 0); // every file is far shorter than a second
    }
}

TEST(Mp3Info, TimesTheAudioBetweenTheTags)
{
    // 128 kbit/s at 44.1 kHz: 4 million bytes of 417-byte frames play 250 seconds, shown as
    // 4:10; tags before and after add nothing.
    TempDir dir;
    std::string audio(4000000, '\0');
    for (size_t at = 0; at + 4 <= audio.size(); at += 417) {
        const unsigned char header[4] = { 0xFF, 0xFB, 0x90, 0x64 };
        audio.replace(at, 4, reinterpret_cast<const char*>(header), 4);
    }
    // An ID3v2.3 tag of 300000 bytes (a picture) and an ID3v1 tag.
    const std::string id3v2
        = std::string("ID3\x03\x00\x00\x00\x12\x27\x60", 10) + std::string(300000, '\xFF');
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    for (const std::string& bytes : { audio, id3v2 + audio + id3v1 }) {
        CMp3Info info(CString(dir.write("long.mp3", bytes)));
        EXPECT_EQ(info.m_nFrames, 6);
        EXPECT_EQ(info.m_nDuration, 250);
        EXPECT_EQ(CMp3Info::FormatDuration(info.m_nDuration).str(), "4:10");
        EXPECT_EQ(info.m_nAudioEnd - info.m_nAudioStart, audio.size());
        EXPECT_EQ(info.m_nChannelMode, 1);
        EXPECT_EQ(info.m_nProtectionBit, 1);
        EXPECT_EQ(info.m_bOriginal, 1);
        EXPECT_EQ(info.m_bCopyright, 0);
    }
    EXPECT_EQ(CMp3Info::FormatDuration(59).str(), "0:59");
    EXPECT_EQ(CMp3Info::FormatDuration(3600).str(), "60:00");

    struct Case {
        const char* file;
        int seconds;
        ULONGLONG start, end; // of the audio
    } cases[] = {
        // The ID3v2.4 tag's footer counts, its unsynchronisation does not; the frames of
        // another stream inside it are not read.
        { "id3v24_footer.mp3", 1, 10 + 2504 + 10, 10 + 2504 + 10 + 50 * 384 },
        // APE tags with and without their header, before the ID3v1 tag.
        { "ape_tag.mp3", 1, 0, 60 * 384 },
        { "ape_tag_no_header.mp3", 1, 0, 60 * 384 },
        // VBR headers: the frames they count, not the file's size.
        { "vbri.mp3", 6, 0, 6 * 384 },
        { "xing_crc.mp3", 3, 0, 6 * 384 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CMp3Info info(CString(fixture(c.file)));
        EXPECT_EQ(info.m_nDuration, c.seconds);
        EXPECT_EQ(info.m_nAudioStart, c.start);
        EXPECT_EQ(info.m_nAudioEnd, c.end);
        EXPECT_EQ(info.m_nLayer, 3);
        EXPECT_EQ(info.m_nSampleRate, 48000);
    }
}

TEST(Mp3Info, ReadsId3v1AndId3v11Tags)
{
    CMp3Info v11(CString(fixture("tag_v11.mp3")));
    EXPECT_EQ(v11.m_nFlags, CMp3Info::flagTag | CMp3Info::flagFrames);
    EXPECT_EQ(v11.GetTitle().str(), "Title");
    EXPECT_EQ(v11.GetArtist().str(), "Bj\xc3\xb6rk   "); // Latin-1 read as such; blanks kept
    EXPECT_EQ(v11.m_strAlbum.str(), "Album");
    EXPECT_EQ(v11.m_strYear.str(), "1997");
    EXPECT_EQ(v11.m_strComment.str(), std::string(28, 'c'));
    EXPECT_EQ(v11.m_nTrack, 7);
    EXPECT_EQ(v11.m_nGenre, 17);

    CMp3Info v10(CString(fixture("tag_v10.mp3")));
    EXPECT_EQ(v10.GetTitle().str(), std::string(30, ' '));
    EXPECT_EQ(v10.m_strComment.str(), std::string(30, 'd'));
    EXPECT_EQ(v10.m_nTrack, 0);
    EXPECT_EQ(v10.m_nGenre, 12);

    // A file of 128 bytes has no room for audio before a tag: nothing is read.
    CMp3Info only(CString(fixture("tag_only.mp3")));
    EXPECT_EQ(only.m_nFlags, 0);
    EXPECT_EQ(only.GetTitle().str(), "");
    EXPECT_EQ(only.m_nGenre, 255);
}

TEST(Mp3Info, FailsOnlyWhenTheFileCannotBeOpened)
{
    TempDir dir;
    CMp3Info info(CString(fixture("tag_v11.mp3")));
    for (const std::string& path : { dir.file("missing.mp3"), dir.path().string() }) {
        EXPECT_FALSE(info.Open(CString(path))) << path;
        EXPECT_EQ(info.GetPath().str(), "");
        EXPECT_EQ(info.GetTitle().str(), "");
        EXPECT_EQ(info.m_nFlags, 0);
        EXPECT_EQ(info.m_nGenre, 255);
    }
    // An empty file and one of noise open and give nothing.
    EXPECT_TRUE(info.Open(CString(dir.write("empty.mp3", ""))));
    EXPECT_EQ(info.m_nFlags, 0);
    EXPECT_TRUE(info.Open(CString(dir.write("text.mp3", std::string(20000, 'x')))));
    EXPECT_EQ(info.m_nFlags, 0);
    EXPECT_EQ(info.GetPath().str(), dir.file("text.mp3"));
}

TEST(Mp3Info, ReadsFromAnOpenFileAndStepsOneByteAtATime)
{
    // A sync word straddling the position after a failed try is found one byte later.
    std::string bytes = "\x01\xFF\xFB\x90\x64";
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CMp3Info info;
    DWORD header = 0;
    EXPECT_TRUE(info.FindFrameHeader(file, header, 0));
    EXPECT_EQ(header, 0xFFFB9064u);
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_FALSE(info.FindFrameHeader(file, header, 10)); // past the end
    // A header whose frame would run past the end is no frame; a whole one is.
    EXPECT_TRUE(info.ReadFile(file));
    EXPECT_EQ(info.m_nFrames, 0);
    bytes.resize(1 + 417);
    CMemFile whole(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    EXPECT_TRUE(info.ReadFile(whole));
    EXPECT_EQ(info.m_nFrames, 1);
    EXPECT_EQ(info.m_nAudioEnd, 418u);
}

} // namespace
