#pragma once
// Drawing objects on fixed screen metrics (10 pixels per millimetre, so one pixel is ten
// document units): a reference back buffer as g_pRefDC and zoom 1.
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/gdi/GdiTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class CDibBuffer;

// Runs a shell command; its standard output and error.
std::string RunCommand(const std::string& command);

class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // Screen metrics of w x h pixels over wMm x hMm millimetres.
    static void useScreen(int w, int h, int wMm, int hMm);
    void TearDown() override;

    // A white surface of w x h pixels in MM_HIMETRIC, its origin at the top-left corner.
    std::unique_ptr<CBackBufferDC> surface(int widthPixels, int heightPixels);
    // Pixel (x, y) from the top-left, as 0xRRGGBB.
    static unsigned pixel(const CBackBufferDC& dc, int x, int y);
    // Pixels that are not white.
    static int ink(const CBackBufferDC& dc, int left = 0, int top = 0, int right = -1, int bottom = -1);
    static void writePpm(const CBackBufferDC& dc, const std::string& path);
    // Pixel (x, y) from the top of a DIB buffer, as 0xRRGGBB.
    static unsigned dibPixel(const CDibBuffer& buffer, int x, int y);

    std::unique_ptr<CBackBufferDC> ref_;
    float savedZoom_ = 1;
};
