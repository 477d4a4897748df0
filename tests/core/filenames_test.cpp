// The rules for the file name offered for a download: a pure function, tested without GTK.
#include "toolkit/core/filenames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST(SafeFileName, ServerProposalsBecomePlainSafeNames) {
  struct Case {
    std::string proposed;
    std::string offered;
  };
  const std::string kanji = "\xE6\x97\xA5";  // 日, three bytes
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"日本語の資料.txt", "日本語の資料.txt"},
      {"two  spaces inside.txt", "two  spaces inside.txt"},
      // Paths: only the last part, never a way out of the folder.
      {"../x", "x"},
      {"../../.bashrc", "bashrc"},
      {"a/b", "b"},
      {"a\\b.txt", "b.txt"},
      {"C:\\Windows\\evil.dll", "evil.dll"},
      {"folder/", "folder"},
      // Nothing hidden, nothing trailing.
      {".profile", "profile"},
      {". .hidden", "hidden"},
      {"  padded.txt  ", "padded.txt"},
      {"name.", "name"},
      // Controls, invisible marks and bytes that are not text.
      {std::string("a\x01"
                   "b\x1F"
                   "c\x7F"
                   "d.txt"),
       "a_b_c_d.txt"},
      {"line\nbreak\r.txt", "line_break_.txt"},
      {std::string("nul\0inside.txt", 14), "nul_inside.txt"},
      {"c1\xC2\x85.txt", "c1_.txt"},
      {"invoice\xE2\x80\xAE"
       "fdp.exe",
       "invoice_fdp.exe"},  // right-to-left override
      {"zero\xE2\x80\x8Bwidth", "zero_width"},
      {"bad\xFF"
       "byte.txt",
       "bad_byte.txt"},
      {"overlong\xC0\xAF.txt", "overlong__.txt"},
      {"cut \xE6\x97", "cut __"},
      {"a:b?c*<d>|\"e\".txt", "a_b_c__d___e_.txt"},
      // Nothing left: the fallback.
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {"...", "download"},
      {". . .", "download"},
      {"/", "download"},
      {"../", "download"},
      // Long names: cut between characters, extension kept.
      {Repeat("n", 300) + ".pdf", Repeat("n", 196) + ".pdf"},
      {Repeat(kanji, 100) + ".txt", Repeat(kanji, 65) + ".txt"},
      {Repeat("x", 300), Repeat("x", 200)},
      {"a." + Repeat("x", 300), "a." + Repeat("x", 198)},  // too long to be an extension
      {Repeat("n", 250) + " .pdf", Repeat("n", 196) + ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("proposed: " + c.proposed.substr(0, 60));
    const std::string offered = tk::SafeFileName(c.proposed);
    EXPECT_EQ(offered, c.offered);
    // What every offered name must be, whatever the table says.
    EXPECT_EQ(offered.find_first_of("/\\"), std::string::npos);
    EXPECT_NE(offered.front(), '.');
    EXPECT_LE(offered.size(), tk::kMaxProposedNameBytes);
    EXPECT_TRUE(IsUtf8(offered));
  }
}

TEST(SafeFileName, FallbackIsTheCallersChoice) { EXPECT_EQ(tk::SafeFileName("..", "file.bin"), "file.bin"); }

TEST(PartialFileName, SitsBesideTheNameAndLeavesRoomForTheEnginesSuffix) {
  EXPECT_EQ(tk::PartialFileName("report.pdf"), "report.pdf.part");
  EXPECT_EQ(tk::PartialFileName("report.pdf", 2), "report.pdf-2.part");
  const std::string longest = tk::PartialFileName(Repeat("\xE6\x97\xA5", 85), 12);  // 255 bytes chosen
  EXPECT_LE(longest.size() + std::string(".wkdownload").size(), tk::kMaxFileNameBytes);
  EXPECT_TRUE(longest.ends_with("-12.part"));
  EXPECT_TRUE(IsUtf8(longest));
}

}  // namespace
