// The program's icon file: one 32x32 image in the standard 16-colour palette, 4 bits per
// pixel, with its transparency mask, as the Windows shell expects of icon resource 101.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> readIcon()
{
    std::ifstream in(ICON_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t little(const std::vector<unsigned char>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int k = size - 1; k >= 0; k--) {
        value = (value << 8) | bytes.at(at + k);
    }
    return value;
}

constexpr std::size_t DIRECTORY = 6 + 16;  // the header and the one entry
constexpr std::size_t XOR_BYTES = 32 * 16; // 32 rows of 32 four-bit pixels
constexpr std::size_t AND_BYTES = 32 * 4;  // 32 rows of 32 mask bits
constexpr std::size_t IMAGE_BYTES = 40 + 16 * 4 + XOR_BYTES + AND_BYTES;

TEST(Icon, DirectoryDescribesOne32x32SixteenColourImage)
{
    const auto ico = readIcon();
    ASSERT_EQ(ico.size(), DIRECTORY + IMAGE_BYTES);
    EXPECT_EQ(little(ico, 0, 2), 0u);  // reserved
    EXPECT_EQ(little(ico, 2, 2), 1u);  // an icon, not a cursor
    EXPECT_EQ(little(ico, 4, 2), 1u);  // one image
    EXPECT_EQ(ico[6], 32);             // width
    EXPECT_EQ(ico[7], 32);             // height
    EXPECT_EQ(ico[8], 16);             // colours
    EXPECT_EQ(little(ico, 10, 2), 1u); // planes
    EXPECT_EQ(little(ico, 12, 2), 4u); // bits per pixel
    EXPECT_EQ(little(ico, 14, 4), IMAGE_BYTES);
    EXPECT_EQ(little(ico, 18, 4), DIRECTORY);
}

TEST(Icon, ImageIsFourBitsPerPixelWithItsMask)
{
    const auto ico = readIcon();
    ASSERT_EQ(ico.size(), DIRECTORY + IMAGE_BYTES);
    const std::size_t header = DIRECTORY;
    EXPECT_EQ(little(ico, header, 4), 40u);      // BITMAPINFOHEADER
    EXPECT_EQ(little(ico, header + 4, 4), 32u);  // width
    EXPECT_EQ(little(ico, header + 8, 4), 64u);  // twice the height: colours, then mask
    EXPECT_EQ(little(ico, header + 12, 2), 1u);  // planes
    EXPECT_EQ(little(ico, header + 14, 2), 4u);  // bits per pixel
    EXPECT_EQ(little(ico, header + 16, 4), 0u);  // uncompressed
    EXPECT_EQ(little(ico, header + 32, 4), 16u); // colours used
}

TEST(Icon, PaletteIsTheStandardSixteenColours)
{
    const std::uint32_t standard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const auto ico = readIcon();
    ASSERT_EQ(ico.size(), DIRECTORY + IMAGE_BYTES);
    for (int k = 0; k < 16; k++) {
        const std::size_t at = DIRECTORY + 40 + 4 * k; // blue, green, red, reserved
        EXPECT_EQ((ico[at + 2] << 16) | (ico[at + 1] << 8) | ico[at], standard[k]) << k;
    }
}

TEST(Icon, MaskLeavesAShapeOnATransparentGround)
{
    const auto ico = readIcon();
    ASSERT_EQ(ico.size(), DIRECTORY + IMAGE_BYTES);
    const std::size_t mask = DIRECTORY + 40 + 64 + XOR_BYTES;
    int transparent = 0;
    for (std::size_t k = 0; k < AND_BYTES; k++) {
        for (int bit = 0; bit < 8; bit++) {
            transparent += (ico[mask + k] >> bit) & 1;
        }
    }
    EXPECT_GT(transparent, 32 * 32 / 8); // corners and edges show the desktop
    EXPECT_LT(transparent, 32 * 32 / 2); // and most of the square is the picture
}

} // namespace
