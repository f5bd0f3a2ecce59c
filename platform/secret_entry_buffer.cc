/*
 * Replaces the storage of a GtkEntryBuffer subclass with one fixed LockedBuffer of kCapacity
 * bytes, which the get_text, get_length, insert_text and delete_text overrides installed in
 * class_init read and edit. The text is kept NUL-terminated, with its byte count in used and its
 * character count in chars. Inserts and deletes move bytes in place and never reallocate.
 * NewSecretEntryBuffer must attach the LockedBuffer right after g_object_new, since init leaves it
 * null.
 */
#include "platform/secret_entry_buffer.h"

#include <string.h>

#include <new>

#include "platform/locked_buffer.h"

namespace websaver {
namespace {

// Four bytes for any character, and the NUL.
constexpr gsize kCapacity = 4 * kSecretEntryMaxChars + 1;

// GObject's type macros name the type's C functions in their own fashion.
struct SecretEntryBuffer {
  // Must stay first: Self and the casts in Finalize and NewSecretEntryBuffer treat a pointer to
  // the instance as a pointer to this parent.
  GtkEntryBuffer parent;
  // Owned by this instance and deleted in Finalize.
  LockedBuffer* bytes;
  gsize used;   // bytes, without the NUL
  guint chars;  // characters
};

struct SecretEntryBufferClass {
  GtkEntryBufferClass parent_class;
};

G_DEFINE_TYPE(SecretEntryBuffer, secret_entry_buffer, GTK_TYPE_ENTRY_BUFFER)

SecretEntryBuffer* Self(GtkEntryBuffer* buffer) { return reinterpret_cast<SecretEntryBuffer*>(buffer); }

// Where character `offset` begins.
gsize ByteAt(const SecretEntryBuffer* self, guint offset) {
  const char* text = self->bytes->data();
  return static_cast<gsize>(g_utf8_offset_to_pointer(text, offset) - text);
}

const gchar* GetText(GtkEntryBuffer* buffer, gsize* n_bytes) {
  SecretEntryBuffer* self = Self(buffer);
  if (n_bytes) *n_bytes = self->used;
  return self->bytes->data();
}

guint GetLength(GtkEntryBuffer* buffer) { return Self(buffer)->chars; }

guint InsertText(GtkEntryBuffer* buffer, guint position, const gchar* chars, guint n_chars) {
  SecretEntryBuffer* self = Self(buffer);
  // What fits; GTK has already held `n_chars` to the buffer's maximum.
  gsize n_bytes = 0;
  guint fitting = 0;
  while (fitting < n_chars) {
    const gsize next = static_cast<gsize>(g_utf8_next_char(chars + n_bytes) - chars);
    // Leaves room for the NUL. With 1000 four-byte characters kCapacity is 4001, so used 3996 plus
    // 4 plus 1 still fits, and a 1001st character would not.
    if (self->used + next + 1 > kCapacity) break;
    n_bytes = next;
    ++fitting;
  }
  // When nothing fits, the text stays as it was and no inserted-text signal is sent.
  if (fitting == 0) return 0;
  // A position past the end appends, as the stock buffer does.
  position = MIN(position, self->chars);
  char* text = self->bytes->data();
  const gsize at = ByteAt(self, position);
  // The tail moves right first. The loop above keeps used + n_bytes + 1 within kCapacity.
  memmove(text + at + n_bytes, text + at, self->used - at);
  memcpy(text + at, chars, n_bytes);
  self->used += n_bytes;
  self->chars += fitting;
  text[self->used] = '\0';
  gtk_entry_buffer_emit_inserted_text(buffer, position, chars, fitting);
  return fitting;
}

guint DeleteText(GtkEntryBuffer* buffer, guint position, guint n_chars) {
  SecretEntryBuffer* self = Self(buffer);
  position = MIN(position, self->chars);
  // Clamped so the range ends at the end of the text; a position at or past the end deletes
  // nothing.
  n_chars = MIN(n_chars, self->chars - position);
  if (n_chars == 0) return 0;
  char* text = self->bytes->data();
  const gsize start = ByteAt(self, position);
  const gsize end = ByteAt(self, position + n_chars);
  memmove(text + start, text + end, self->used - end);
  self->used -= end - start;
  self->chars -= n_chars;
  // The bytes moved down leave their old place.
  explicit_bzero(text + self->used, end - start);
  gtk_entry_buffer_emit_deleted_text(buffer, position, n_chars);
  return n_chars;
}

void Finalize(GObject* object) {
  delete reinterpret_cast<SecretEntryBuffer*>(object)->bytes;
  G_OBJECT_CLASS(secret_entry_buffer_parent_class)->finalize(object);
}

void secret_entry_buffer_init(SecretEntryBuffer* self) {
  self->bytes = nullptr;
  self->used = 0;
  self->chars = 0;
}

void secret_entry_buffer_class_init(SecretEntryBufferClass* type) {
  G_OBJECT_CLASS(type)->finalize = Finalize;
  GtkEntryBufferClass* buffer = GTK_ENTRY_BUFFER_CLASS(type);
  buffer->get_text = GetText;
  buffer->get_length = GetLength;
  buffer->insert_text = InsertText;
  buffer->delete_text = DeleteText;
}

}  // namespace

GtkEntryBuffer* NewSecretEntryBuffer() {
  LockedBuffer* bytes = nullptr;
  try {
    bytes = new LockedBuffer(kCapacity);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  auto* self = static_cast<SecretEntryBuffer*>(g_object_new(secret_entry_buffer_get_type(), nullptr));
  self->bytes = bytes;
  gtk_entry_buffer_set_max_length(&self->parent, kSecretEntryMaxChars);
  return &self->parent;
}

}  // namespace websaver
