/*
 * Checks ApplyIniWrites against exact result texts, one rule of ini_writer.h per test. The lone-CR
 * test instead reads the result back through IniDocument and compares values, because there what
 * must hold is the meaning of the text, not its bytes.
 */
#include "settings/ini_writer.h"

#include <gtest/gtest.h>

#include "settings/ini_document.h"

namespace websaver {
namespace {

TEST(ApplyIniWrites, NewTextGetsSectionsAndKeysInWriteOrder) {
  std::string text = ApplyIniWrites("", {{"Set", "A", "1"}, {"Caption", "B", "2"}, {"Set", "C", "3"}});
  // An empty text has no line end to copy, so CRLF is used. Caption follows a blank line, and C
  // joins Set because keys are grouped under their section, not kept in plain write order.
  EXPECT_EQ(text, "[Set]\r\nA=1\r\nC=3\r\n\r\n[Caption]\r\nB=2\r\n");
}

TEST(ApplyIniWrites, ChangesOnlyTheValueOfAnExistingKey) {
  std::string old_text = "; made by the builder\n[Set]\n  WebInterval = 10  \nScrName=Old\n\n[Web]\nhttp://a/=1\n";
  std::string text = ApplyIniWrites(old_text, {{"set", "webinterval", "25"}});
  // Names match without regard to case. The indent and the spaces around '=' stay, while the
  // spaces after the old value go with it.
  EXPECT_EQ(text, "; made by the builder\n[Set]\n  WebInterval = 25\nScrName=Old\n\n[Web]\nhttp://a/=1\n");
}

TEST(ApplyIniWrites, LeavesAnUnchangedValueByteForByte) {
  std::string old_text = "[Set]\r\nWebInterval = 10 \t\r\n";
  // The trailing space and tab survive because the value already reads as "10".
  EXPECT_EQ(ApplyIniWrites(old_text, {{"Set", "WebInterval", "10"}}), old_text);
}

TEST(ApplyIniWrites, AddsMissingKeysAfterTheLastLineOfTheirSection) {
  std::string old_text = "[Set]\nA=1\n; last words\n\n[Web]\nhttp://a/=1\n";
  std::string text = ApplyIniWrites(old_text, {{"Set", "B", "2"}, {"Set", "C", "3"}});
  // The new keys go after the comment line, the last non-blank one, and so before the blank line
  // that parts the sections.
  EXPECT_EQ(text, "[Set]\nA=1\n; last words\nB=2\nC=3\n\n[Web]\nhttp://a/=1\n");
}

TEST(ApplyIniWrites, AddsALineEndBeforeKeysAfterAnUnendedLastLine) {
  EXPECT_EQ(ApplyIniWrites("[Set]\nA=1", {{"Set", "B", "2"}}), "[Set]\nA=1\nB=2\n");
  // With no Set section in the text, the unended line is closed first and the new section then
  // follows a blank line.
  EXPECT_EQ(ApplyIniWrites("[Web]\nx=1", {{"Set", "B", "2"}}), "[Web]\nx=1\n\n[Set]\nB=2\n");
}

TEST(ApplyIniWrites, ALoneCrAtTheEndKeepsItsMeaning) {
  // Each text ends in a lone CR in a different place. The loop writes once into the existing
  // section X and once into a new section Y.
  for (const char* old_text : {"[X]\na=b\r", "\n[\r", "[X]\na=b\r\r", "[X]\na=b\r\nP[X]\nk=1\r"}) {
    for (const char* section : {"X", "Y"}) {
      IniDocument before(old_text);
      IniDocument after(ApplyIniWrites(old_text, {{section, "k", "v"}}));
      EXPECT_EQ(after.Value("X", "a"), before.Value("X", "a")) << old_text;
      EXPECT_EQ(after.HasSection(""), before.HasSection("")) << old_text;
      EXPECT_EQ(after.Value(section, "k"), "v") << old_text;
    }
  }
}

TEST(ApplyIniWrites, WritesIntoTheFirstSectionOfAName) {
  std::string old_text = "[Set]\nA=1\n[Set]\nA=5\n";
  // Only the first [Set] is written to; the second keeps A=5.
  EXPECT_EQ(ApplyIniWrites(old_text, {{"Set", "A", "2"}, {"Set", "B", "3"}}), "[Set]\nA=2\nB=3\n[Set]\nA=5\n");
}

TEST(ApplyIniWrites, UpdatesTheFirstOfDuplicateKeys) {
  EXPECT_EQ(ApplyIniWrites("[Set]\nA=1\na=2\n", {{"Set", "A", "3"}}), "[Set]\nA=3\na=2\n");
}

TEST(ApplyIniWrites, GivesAValueToAKeyLineWithoutOne) {
  // The bare key line keeps its indent and its name's case, loses its trailing spaces and gains
  // "=1".
  EXPECT_EQ(ApplyIniWrites("[Set]\n  Bare  \n", {{"Set", "bare", "1"}}), "[Set]\n  Bare=1\n");
}

TEST(ApplyIniWrites, TheLaterOfTwoWritesCounts) {
  // The first write fixes the spelling of the new section and key; the later one only replaces the
  // value.
  EXPECT_EQ(ApplyIniWrites("", {{"Set", "A", "1"}, {"SET", "a", "2"}}), "[Set]\r\nA=2\r\n");
  EXPECT_EQ(ApplyIniWrites("[Set]\nA=0\n", {{"Set", "A", "1"}, {"Set", "A", "2"}}), "[Set]\nA=2\n");
}

TEST(ApplyIniWrites, KeepsTheByteOrderMarkAndTheLineEndStyle) {
  EXPECT_EQ(ApplyIniWrites("\xEF\xBB\xBF[Set]\r\nA=1\r\n", {{"Set", "B", "2"}}), "\xEF\xBB\xBF[Set]\r\nA=1\r\nB=2\r\n");
  EXPECT_EQ(ApplyIniWrites("\xEF\xBB\xBF", {{"Set", "B", "2"}}), "\xEF\xBB\xBF[Set]\r\nB=2\r\n");
}

TEST(ApplyIniWrites, AValueCannotAddLines) {
  // CR and LF each become one space, so "\r\n" gives two spaces and the text after them stays part
  // of the value.
  EXPECT_EQ(ApplyIniWrites("", {{"Set", "nagText", "bye\r\n[Web]\nhttp://evil/=1"}}),
            "[Set]\r\nnagText=bye  [Web] http://evil/=1\r\n");
}

TEST(ApplyIniWrites, KeysBeforeAnySectionAreNotTouched) {
  // A=1 stands before any section, so it is not the A of Set; Set and its own A are appended
  // instead.
  EXPECT_EQ(ApplyIniWrites("A=1\n", {{"Set", "A", "2"}}), "A=1\n\n[Set]\nA=2\n");
}

}  // namespace
}  // namespace websaver
