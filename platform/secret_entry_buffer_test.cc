/*
 * Checks the secret buffer against GTK's stock GtkEntryBuffer by applying each edit in a table to
 * both and comparing their text, character length and byte count. It then checks that an oversized
 * text is cut at kSecretEntryMaxChars.
 */
#include "platform/secret_entry_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace websaver {
namespace {

// Deleter, so each buffer's reference is dropped when its unique_ptr goes.
struct BufferUnref {
  void operator()(GtkEntryBuffer* buffer) const { g_object_unref(buffer); }
};

TEST(SecretEntryBuffer, EditsAsTheToolkitsOwnBufferDoes) {
  // An edit; the text and length after it.
  struct Edit {
    bool insert;
    guint position;
    const char* chars;  // for inserts
    guint n_chars;      // for deletes; -1 for inserts: all of `chars`
    const char* text;
  };
  // Traced: deleting 2 characters at 1 from "p€ässwörd!→" removes "€ä", and a delete at 9 in the
  // 5-character "psswö" removes nothing.
  const Edit edits[] = {
      {true, 0, "pässwörd", 0, "pässwörd"},
      {true, 8, "!", 0, "pässwörd!"},
      {true, 1, "€", 0, "p€ässwörd!"},
      {true, 99, "→", 0, "p€ässwörd!→"},  // past the end: appended
      {false, 1, nullptr, 2, "psswörd!→"},
      {false, 5, nullptr, 99, "psswö"},  // past the end: up to it
      {false, 9, nullptr, 1, "psswö"},
      {false, 0, nullptr, 5, ""},
  };
  std::unique_ptr<GtkEntryBuffer, BufferUnref> secret(NewSecretEntryBuffer());
  std::unique_ptr<GtkEntryBuffer, BufferUnref> plain(gtk_entry_buffer_new(nullptr, 0));
  ASSERT_TRUE(secret);
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.text);
    for (GtkEntryBuffer* buffer : {secret.get(), plain.get()}) {
      if (edit.insert) {
        gtk_entry_buffer_insert_text(buffer, edit.position, edit.chars, -1);
      } else {
        gtk_entry_buffer_delete_text(buffer, edit.position, static_cast<gint>(edit.n_chars));
      }
    }
    EXPECT_STREQ(gtk_entry_buffer_get_text(secret.get()), edit.text);
    EXPECT_STREQ(gtk_entry_buffer_get_text(plain.get()), edit.text);
    EXPECT_EQ(gtk_entry_buffer_get_length(secret.get()), gtk_entry_buffer_get_length(plain.get()));
    // The byte count must equal the UTF-8 size of the expected text, which checks the buffer's own
    // byte bookkeeping and not just the terminated string.
    EXPECT_EQ(gtk_entry_buffer_get_bytes(secret.get()), std::string(edit.text).size());
  }
}

TEST(SecretEntryBuffer, HoldsNoMoreThanItsMaximum) {
  std::unique_ptr<GtkEntryBuffer, BufferUnref> secret(NewSecretEntryBuffer());
  ASSERT_TRUE(secret);
  // Four-byte characters, the most a character takes.
  std::string many;
  // 1010 characters of 4 bytes each; the expectations below require that only the first 1000,
  // which is 4000 bytes, remain.
  for (guint i = 0; i < kSecretEntryMaxChars + 10; ++i) many += "\xf0\x9f\x94\x91";
  gtk_entry_buffer_set_text(secret.get(), many.c_str(), -1);
  EXPECT_EQ(gtk_entry_buffer_get_length(secret.get()), kSecretEntryMaxChars);
  EXPECT_EQ(std::string(gtk_entry_buffer_get_text(secret.get())), many.substr(0, 4 * kSecretEntryMaxChars));
  // Emptying the buffer afterwards must bring both its text and its length to zero.
  gtk_entry_buffer_set_text(secret.get(), "", -1);
  EXPECT_STREQ(gtk_entry_buffer_get_text(secret.get()), "");
  EXPECT_EQ(gtk_entry_buffer_get_length(secret.get()), 0u);
}

}  // namespace
}  // namespace websaver
