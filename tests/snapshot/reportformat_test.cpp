/*
 * Checks the functions that turn numbers, counts of seconds and lists of handles into the text of
 * the report. Most tests run a table of values against literal expected text, so a failure names
 * the value concerned. The widths matter as much as the digits, since the report's columns are
 * built from these pieces.
 */
#include "snapshot/reportformat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace reportformat;

namespace {

struct NumberCase {
  ULONG value;
  const char* decimal;
  const char* hex;
};

TEST(ReportFormat, DecimalAndHexText) {
  const NumberCase cases[] = {
      {0, "0", "00"},           {5, "5", "05"},         {10, "10", "0A"},
      {31, "31", "1F"},         {171, "171", "AB"},     {255, "255", "FF"},
      {256, "256", "0100"},     {65535, "65535", "FFFF"}, {65536, "65536", "010000"},
      {16777216, "16777216", "01000000"}, {4294967295u, "4294967295", "FFFFFFFF"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(decimal(c.value), c.decimal) << c.value;
    // Hex text grows by whole bytes: 255 is FF, 256 is 0100 and 65536 is 010000.
    EXPECT_EQ(hexText(c.value), c.hex) << c.value;
  }
  // A 16-bit field and a 32-bit field of the same value give the same text.
  EXPECT_EQ(hexText(USHORT{5}), hexText(ULONG{5}));
}

TEST(ReportFormat, ByteTextIsAlwaysTwoUpperCaseDigits) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (unsigned v = 0; v <= 255; ++v) {
    // The expected text is worked out from the two halves of the byte: 171 is 10 and 11, hence AB.
    std::string expected{digits[v >> 4], digits[v & 15]};
    EXPECT_EQ(byteText(static_cast<UCHAR>(v)), expected.c_str()) << v;
  }
}

TEST(ReportFormat, TimeTextIsATimeOfDayOnAFixedDate) {
  // The count is taken as signed, reduced to one day and moved up by a day if negative. -90000
  // leaves -3600, which becomes 82800, or 23:00:00.
  const std::pair<ULONG, const char*> cases[] = {
      {0, "Sun Jan 00 00:00:00 1900"},
      {3725, "Sun Jan 00 01:02:05 1900"},
      {86399, "Sun Jan 00 23:59:59 1900"},
      {86400, "Sun Jan 00 00:00:00 1900"},
      {90061, "Sun Jan 00 01:01:01 1900"},
      {4294967295u, "Sun Jan 00 23:59:59 1900"},                    // -1
      {static_cast<ULONG>(-90000), "Sun Jan 00 23:00:00 1900"},     // 82800
      {2147483648u, "Sun Jan 00 20:45:52 1900"},                    // -2147483648
  };
  for (const auto& [count, text] : cases) {
    EXPECT_EQ(timeText(count), text) << count;
    EXPECT_EQ(timeText(count).length(), 24u);
  }
}

TEST(ReportFormat, HandleRows) {
  const std::vector<USHORT> two{5, 256};
  const std::vector<USHORT> one{5};
  const std::vector<USHORT> none;
  EXPECT_EQ(handleRow(two, RowForm::plain), "        050100");
  EXPECT_EQ(handleRow(two, RowForm::separated), "        05 0100 ");
  EXPECT_EQ(handleRow(one, RowForm::plain), "        05");
  EXPECT_EQ(handleRow(one, RowForm::separated), "        05 ");
  EXPECT_EQ(handleRow(std::vector<USHORT>{0xFFFF, 0}, RowForm::separated), "      FFFF   00 ");
  // An empty list still gives the indent of six blanks.
  EXPECT_EQ(handleRow(none, RowForm::plain), "      ");
}

}  // namespace
