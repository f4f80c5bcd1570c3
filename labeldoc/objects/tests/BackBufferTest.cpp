// The back buffer: its size in pixels from the screen's physical size, fills, and copies
// that leave both contexts' mapping modes alone.
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

using BackBufferTest = ObjectTest;

TEST_F(BackBufferTest, SizeFollowsThePhysicalScreen)
{
    useScreen(1024, 768, 320, 240);
    CBackBufferDC dc;
    ASSERT_TRUE(dc.Create(30000, 24000, nullptr));
    EXPECT_EQ(dc.m_info.bmiHeader.biWidth, 960);
    EXPECT_EQ(dc.m_info.bmiHeader.biHeight, 768);
    EXPECT_EQ(dc.m_info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(dc.GetMapMode(), MM_HIMETRIC);
}

TEST_F(BackBufferTest, FillAndBlitKeepTheMappingModes)
{
    auto source = surface(40, 30);
    source->Fill(RGB(10, 20, 30));
    EXPECT_EQ(pixel(*source, 39, 29), 0x0A141Eu);
    auto target = surface(80, 60);
    target->SetMapMode(MM_LOMETRIC);
    source->BlitTo(target.get(), 20, 10);
    EXPECT_EQ(source->GetMapMode(), MM_HIMETRIC);
    EXPECT_EQ(target->GetMapMode(), MM_LOMETRIC);
    EXPECT_EQ(pixel(*target, 20, 10), 0x0A141Eu);
    EXPECT_EQ(pixel(*target, 59, 39), 0x0A141Eu);
    EXPECT_EQ(pixel(*target, 60, 40), 0xFFFFFFu);
    EXPECT_EQ(pixel(*target, 19, 10), 0xFFFFFFu);
}
