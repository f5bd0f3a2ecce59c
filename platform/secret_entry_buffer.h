// The text buffer of a password entry: what is typed lives in a
// LockedBuffer (locked against swapping where the system allows, wiped when
// it changes and when the buffer goes), never in the toolkit's own memory.
// Holds at most kSecretEntryMaxChars characters.
// Thread: main thread, as every GTK object.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

inline constexpr guint kSecretEntryMaxChars = 1000;

// A new buffer, owned by the caller (a full reference, as
// gtk_entry_buffer_new gives); null when no memory could be mapped.
GtkEntryBuffer* NewSecretEntryBuffer();

}  // namespace websaver
