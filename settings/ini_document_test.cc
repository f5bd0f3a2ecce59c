/*
 * Exercises IniDocument through its public reads and key enumeration, covering line grammar, case
 * rules, duplicate handling and large inputs. Two helpers collect the keys ForEachKey visits so
 * that the tests can compare them as vectors.
 */
#include "settings/ini_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace websaver {
namespace {

using ::testing::ElementsAre;

// The collected views point into `file`, so they are valid only while it lives.
std::vector<IniKey> Keys(const IniDocument& file, std::string_view section) {
  std::vector<IniKey> keys;
  file.ForEachKey(section, [&](const IniKey& key) { keys.push_back(key); });
  return keys;
}

std::vector<std::string> Names(const IniDocument& file, std::string_view section) {
  std::vector<std::string> names;
  for (const IniKey& key : Keys(file, section)) names.emplace_back(key.name);
  return names;
}

// Both section and key names match in any letter case, while an absent section stays absent.
TEST(IniDocument, MatchesNamesWithoutRegardToCase) {
  IniDocument file("[Set]\nWebInterval=30\n");
  EXPECT_EQ(file.ReadInteger("set", "webinterval", 10), 30);
  EXPECT_EQ(file.ReadInteger("SET", "WEBINTERVAL", 10), 30);
  EXPECT_TRUE(file.HasSection("sEt"));
  EXPECT_FALSE(file.HasSection("Caption"));
}

// Spaces and tabs are trimmed around the brackets, the section name, the key name and the value,
// but the blank inside "My Saver" is kept.
TEST(IniDocument, TrimsBlanksAroundNamesAndValues) {
  IniDocument file("  [ Set ]  \n\t ScrName \t=  My Saver \t\n");
  EXPECT_EQ(file.ReadString("Set", "ScrName", "default"), "My Saver");
}

TEST(IniDocument, ReadsLfAndCrlfLinesAndALastLineWithoutEnd) {
  IniDocument file("[A]\r\none=1\r\ntwo=2\nthree=3");
  EXPECT_EQ(file.ReadString("A", "one", ""), "1");
  EXPECT_EQ(file.ReadString("A", "two", ""), "2");
  EXPECT_EQ(file.ReadString("A", "three", ""), "3");
}

// Only the CR right before the LF is stripped, so "1\r\r\n" leaves one CR in the value, and a
// final lone CR ends the last line.
TEST(IniDocument, ACrEndingALineIsNeverPartOfIt) {
  IniDocument file("[A]\r\none=1\r\r\ntwo=2\r");
  EXPECT_EQ(file.ReadString("A", "one", ""), "1\r");
  EXPECT_EQ(file.ReadString("A", "two", ""), "2");
}

// The third line differs from the first only in case, so it is listed under its own spelling but
// carries the first line's value, "0".
TEST(IniDocument, ListedKeysCarryTheValueAReadOfTheirNameGives) {
  IniDocument file("[Web]\nhttp://a/=0\nhttp://b/\nHTTP://A/=1\nhttp://c/=\n");
  std::vector<IniKey> keys = Keys(file, "web");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].value, "0");
  EXPECT_EQ(keys[1].value, std::nullopt);
  EXPECT_EQ(keys[2].name, "HTTP://A/");
  EXPECT_EQ(keys[2].value, "0");  // the first key of the name counts
  EXPECT_EQ(keys[3].value, "");
}

TEST(IniDocument, IgnoresAByteOrderMarkAtTheStart) {
  IniDocument file("\xEF\xBB\xBF[Set]\nScrName=x\n");
  EXPECT_EQ(file.ReadString("Set", "ScrName", ""), "x");
}

// An '=' with nothing after it gives an empty string rather than the fallback, while a bare line
// is listed by enumeration but reads as missing.
TEST(IniDocument, TellsAnEmptyValueFromAMissingKey) {
  IniDocument file("[Set]\nScrName=\nBare\n");
  EXPECT_EQ(file.ReadString("Set", "ScrName", "default"), "");
  EXPECT_EQ(file.ReadString("Set", "Missing", "default"), "default");
  // A key line without '=' is a key with no value.
  EXPECT_EQ(file.ReadString("Set", "Bare", "default"), "default");
  EXPECT_THAT(Names(file, "Set"), ElementsAre("ScrName", "Bare"));
}

// A comment, a blank line and the next section header each stop nothing and add nothing to the
// "Web" list.
TEST(IniDocument, EnumeratesKeysInFileOrderWithDuplicates) {
  IniDocument file("[Web]\nb=1\na=2\nB=3\n; comment\n\n[Other]\nc=4\n");
  EXPECT_THAT(Names(file, "Web"), ElementsAre("b", "a", "B"));
  EXPECT_THAT(Names(file, "Missing"), ElementsAre());
}

TEST(IniDocument, FirstDuplicateKeyWinsForReads) {
  IniDocument file("[Set]\nWebInterval=5\nwebinterval=7\n");
  EXPECT_EQ(file.ReadInteger("Set", "WebInterval", 10), 5);
}

// The second "[SET]" is ignored entirely, so its "A=9" is not read and its "C" is neither readable
// nor listed.
TEST(IniDocument, FirstSectionOfANameCounts) {
  IniDocument file("[Set]\nA=1\n[Other]\nB=2\n[SET]\nA=9\nC=3\n");
  EXPECT_EQ(file.ReadString("Set", "A", ""), "1");
  EXPECT_EQ(file.ReadString("Set", "C", "none"), "none");
  EXPECT_THAT(Names(file, "Set"), ElementsAre("A"));
  EXPECT_EQ(file.ReadString("Other", "B", ""), "2");
}

// Keys before any header are not taken, so even a read of the empty section name finds nothing.
TEST(IniDocument, KeysBeforeAnySectionBelongToNone) {
  IniDocument file("A=1\n[Set]\nB=2\n");
  EXPECT_EQ(file.ReadString("", "A", "none"), "none");
  EXPECT_THAT(Names(file, "Set"), ElementsAre("B"));
}

TEST(IniDocument, CommentsAreNotKeys) {
  IniDocument file("[Set]\n;ScrName=hidden\n  ; note\n");
  EXPECT_EQ(file.ReadString("Set", "ScrName", "default"), "default");
  EXPECT_THAT(Names(file, "Set"), ElementsAre());
}

// Text after ']' is ignored, a header without ']' takes the rest of the line, and "[]" opens a
// section whose name is empty.
TEST(IniDocument, SectionHeaderForms) {
  IniDocument file("[Set] trailing words\nA=1\n[Open\nB=2\n[]\nC=3\n");
  EXPECT_EQ(file.ReadString("Set", "A", ""), "1");
  EXPECT_EQ(file.ReadString("Open", "B", ""), "2");
  EXPECT_EQ(file.ReadString("", "C", ""), "3");
}

// The name ends at the first '=', so later '=' signs belong to the value.
TEST(IniDocument, ValueRunsToTheLineEndAndMayHoldEquals) {
  IniDocument file("[Web]\nhttp://a/?x=1=2\n");
  EXPECT_THAT(Names(file, "Web"), ElementsAre("http://a/?x"));
  EXPECT_EQ(file.ReadString("Web", "http://a/?x", ""), "1=2");
}

TEST(IniDocument, ReadsLongValuesWhole) {
  std::string long_value(100000, 'v');
  IniDocument file("[Set]\nnagText=" + long_value + "\n");
  EXPECT_EQ(file.ReadString("Set", "nagText", ""), long_value);
}

// Integer values go through ParseWholeNumber: hex with "0x" or "$" is read, while words, empty
// values and numbers out of range give the fallback; ReadBool of "yes" therefore returns whichever
// fallback it is given.
TEST(IniDocument, ValueFormsOfBooleansAndIntegers) {
  IniDocument file(
      "[Set]\nhex=0x1E\ndollar=$1e\nyes=yes\ntwo=2\nzero=0\nempty=\nhuge=99999999999\nneg=-4\nspaced=  12\n");
  EXPECT_EQ(file.ReadInteger("Set", "hex", 10), 30);
  EXPECT_EQ(file.ReadInteger("Set", "dollar", 10), 30);
  EXPECT_EQ(file.ReadInteger("Set", "yes", 10), 10);
  EXPECT_EQ(file.ReadInteger("Set", "empty", 10), 10);
  EXPECT_EQ(file.ReadInteger("Set", "huge", 10), 10);
  EXPECT_EQ(file.ReadInteger("Set", "neg", 10), -4);
  EXPECT_EQ(file.ReadInteger("Set", "spaced", 10), 12);
  EXPECT_TRUE(file.ReadBool("Set", "yes", true));
  EXPECT_FALSE(file.ReadBool("Set", "yes", false));
  EXPECT_TRUE(file.ReadBool("Set", "two", false));
  EXPECT_FALSE(file.ReadBool("Set", "zero", true));
  EXPECT_TRUE(file.ReadBool("Set", "neg", false));
}

TEST(IniDocument, SurvivesGarbageAndNulBytes) {
  std::string garbage;
  // Fills 100000 varied bytes, NULs included, to check that parsing arbitrary input completes.
  for (int i = 0; i < 100000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  IniDocument noise(garbage);
  // The condition holds whether or not "Set" exists, so this line only checks that lookup and
  // enumeration run on noise.
  EXPECT_TRUE(Keys(noise, "Set").empty() || noise.HasSection("Set"));

  // The explicit length keeps the embedded NULs that a C string would stop at, showing that NUL is
  // ordinary text in names and values.
  IniDocument file(std::string("[Set]\nScr\0Name=a\0b\nFontName=Arial\n", 35));
  EXPECT_EQ(file.ReadString("Set", "FontName", ""), "Arial");
  EXPECT_EQ(file.ReadString("Set", std::string_view("Scr\0Name", 8), ""), std::string_view("a\0b", 3));
}

TEST(IniDocument, HandlesAHugeSingleLineAndManyKeys) {
  std::string huge_line = "[Set]\nScrName=" + std::string(10 * 1024 * 1024, 'x');
  IniDocument one_line(huge_line);
  EXPECT_EQ(one_line.ReadString("Set", "ScrName", "").size(), 10u * 1024 * 1024);

  std::string many = "[Web]\n";
  // 100000 distinct keys force the key table to double many times before the last one is looked
  // up.
  for (int i = 0; i < 100000; ++i) many += "http://site" + std::to_string(i) + ".example/=1\n";
  IniDocument file(many);
  EXPECT_EQ(Keys(file, "Web").size(), 100000u);
  EXPECT_EQ(file.ReadString("Web", "http://site99999.example/", ""), "1");
}

TEST(IniDocument, HandlesManySections) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  IniDocument file(text);
  // 50000 sections grow the section table repeatedly; the lookup of the last one also checks that
  // case is ignored.
  EXPECT_EQ(file.ReadInteger("S49999", "K", -1), 49999);
  EXPECT_EQ(file.ReadInteger("s0", "k", -1), 0);
}

}  // namespace
}  // namespace websaver
