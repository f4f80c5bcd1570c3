#include <gtest/gtest.h>
TEST(ImageThreads, Placeholder) { }
