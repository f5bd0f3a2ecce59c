/*
 * Tests reading and rewriting a content section. ReadContentSection must return every key line of
 * the first matching section. WriteContentSection must give text that reads back as the keys
 * written, that IniDocument sees the same way, and that keeps unchanged bytes as they were. One
 * further case checks which entries survive the "**" escaping of '='.
 */
#include "settings/content_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/content_lists.h"
#include "settings/ini_document.h"

namespace websaver {
namespace {

using Keys = std::vector<ContentKey>;

TEST(ContentSection, ReadsEachKeyLineWithItsOwnValue) {
  const std::string text =
      "[Set]\nWebInterval=5\n[web]\n; a comment\nhttp://a/?x**1=1\n\n  http://b/ = yes \nbare\nhttp://a/?x**1=0\n"
      "=1\n[Music]\nsong.mp3\n[Web]\nhttp://later/=1\n";
  // "[web]" is the section despite its letter case, and the later "[Web]" is ignored. Blanks
  // around name and value are cut, a duplicate keeps its own value, and "=1" gives an empty name.
  EXPECT_EQ(ReadContentSection(text, "Web"), (Keys{{"http://a/?x**1", "1"},
                                                   {"http://b/", "yes"},
                                                   {"bare", ""},
                                                   {"http://a/?x**1", "0"},
                                                   {"", "1"}}));
  EXPECT_EQ(ReadContentSection(text, "Music"), (Keys{{"song.mp3", ""}}));
  EXPECT_EQ(ReadContentSection(text, "Video"), Keys{});
}

TEST(ContentSection, Writes) {
  const std::string long_entry = "http://example.com/?q=" + std::string(6000, 'x');
  struct Case {
    const char* name;
    std::string text;
    Keys keys;
    std::string written;
  };
  // Each case writes `keys` into section "Web" of `text` and gives the whole expected text. "into
  // an empty file" shows that CRLF is used when the text has no line end to copy.
  const Case cases[] = {
      {"unchanged keys keep every byte",
       "; head\r\n[Web]\r\n  http://a/ = yes  \r\n; between\r\n\r\nbare\r\nhttp://a/=0\r\n[Set]\r\nX=1",
       {{"http://a/", "yes"}, {"bare", ""}, {"http://a/", "0"}},
       "; head\r\n[Web]\r\n  http://a/ = yes  \r\n; between\r\n\r\nbare\r\nhttp://a/=0\r\n[Set]\r\nX=1"},
      {"a changed switch rewrites its line only", "[Web]\nhttp://a/=1\nhttp://b/=1\n[Music]\nx=1\n",
       {{"http://a/", "1"}, {"http://b/", "0"}}, "[Web]\nhttp://a/=1\nhttp://b/=0\n[Music]\nx=1\n"},
      {"comments and blank lines stay in place as keys move",
       "[Web]\n; first\nhttp://a/=1\n\n; second\nhttp://b/=1\n",
       {{"http://b/", "1"}, {"http://a/", "1"}}, "[Web]\n; first\nhttp://b/=1\n\n; second\nhttp://a/=1\n"},
      {"removed keys take their line ends with them", "[Web]\nhttp://a/=1\n; keep\nhttp://b/=1\nhttp://c/=1\n[Set]\n",
       {{"http://c/", "1"}}, "[Web]\nhttp://c/=1\n; keep\n[Set]\n"},
      {"added keys follow the last non-blank line", "[Web]\nhttp://a/=1\n; end\n\n[Set]\nX=1\n",
       {{"http://a/", "1"}, {"http://b/", "1"}, {"http://a/", "0"}},
       "[Web]\nhttp://a/=1\n; end\nhttp://b/=1\nhttp://a/=0\n\n[Set]\nX=1\n"},
      {"an empty list leaves the header", "[Web]\nhttp://a/=1\nhttp://b/=1\n[Set]\n", {}, "[Web]\n[Set]\n"},
      {"a missing section goes at the end", "[Set]\r\nX=1\r\n", {{"http://a/?q**1", "1"}},
       "[Set]\r\nX=1\r\n\r\n[Web]\r\nhttp://a/?q**1=1\r\n"},
      {"a missing section after a last line without its end", "[Set]\nX=1", {{"a", "1"}},
       "[Set]\nX=1\n\n[Web]\na=1\n"},
      {"into an empty file", "", {{"http://a/", "1"}}, "[Web]\r\nhttp://a/=1\r\n"},
      {"no section and no keys: nothing changes", "[Set]\nX=1\n", {}, "[Set]\nX=1\n"},
      {"after a last key without its line end", "[Web]\nhttp://a/=1", {{"http://a/", "1"}, {"b", "1"}},
       "[Web]\nhttp://a/=1\nb=1\n"},
      {"a header in another letter case is the section", "[WEB]\nhttp://a/=1\n", {{"http://a/", "0"}},
       "[WEB]\nhttp://a/=0\n"},
      {"a later section of the same name stays as it is", "[Web]\na=1\n[Set]\n[Web]\nb=1\n",
       {{"c", "1"}}, "[Web]\nc=1\n[Set]\n[Web]\nb=1\n"},
      {"CRLF lines keep CRLF", "[Web]\r\na=1\r\nb=1\r\n", {{"b", "1"}, {"a", "1"}, {"c", "0"}},
       "[Web]\r\nb=1\r\na=1\r\nc=0\r\n"},
      {"a long line", "[Web]\na=1\n", {{EscapeEquals(long_entry), "1"}, {"a", "1"}},
       "[Web]\n" + EscapeEquals(long_entry) + "=1\na=1\n"},
  };
  // Each case is checked three ways: the exact text, a read back through ReadContentSection, and
  // the key names as IniDocument walks them. This keeps the writer and the loader from disagreeing
  // on which lines are keys.
  for (const Case& c : cases) {
    const std::string written = WriteContentSection(c.text, "Web", c.keys);
    EXPECT_EQ(written, c.written) << c.name;
    // What is written reads back as the keys, and the loader sees them.
    EXPECT_EQ(ReadContentSection(written, "Web"), c.keys) << c.name;
    std::vector<std::string> names;
    IniDocument(written).ForEachKey("Web", [&](const IniKey& key) { names.emplace_back(key.name); });
    ASSERT_EQ(names.size(), c.keys.size()) << c.name;
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], c.keys[i].name) << c.name;
  }
}

TEST(ContentSection, ALineBreakInAValueBecomesABlank) {
  // The \r and the \n each become a blank, giving two blanks where one CRLF stood.
  EXPECT_EQ(WriteContentSection("[Web]\n", "Web", {{"a", "1\r\n2"}}), "[Web]\na=1  2\n");
}

TEST(ContentSection, EqualsSignsAndAsterisksRoundTrip) {
  // Entries with '=' are stored with "**" and read back as typed; one that
  // holds "*=" or "**" cannot be (the dialog refuses those).
  struct Case {
    std::string entry;
    bool round_trips;
  };
  // Escaping turns each '=' into "**", and reading turns "**" back into '=' from the left. An
  // entry that already holds two asterisks together, or a '*' just before '=', therefore reads
  // back differently; for example, "a**b" comes back as "a=b".
  const Case cases[] = {
      {"http://a/?x=1&y=2", true}, {"a*b", true},  {"*a=b*", true},  {"a=*b", true},  {"a*", true},
      {"==", true},                {"a*=b", false}, {"a**b", false}, {"a=**", false}, {"a=*=b", false},
  };
  for (const Case& c : cases) {
    const std::string text = WriteContentSection("", "Web", {{EscapeEquals(c.entry), "1"}});
    const Keys read = ReadContentSection(text, "Web");
    ASSERT_EQ(read.size(), 1u) << c.entry;
    EXPECT_EQ(UnescapeEquals(read[0].name) == c.entry, c.round_trips) << c.entry;
  }
}

}  // namespace
}  // namespace websaver
