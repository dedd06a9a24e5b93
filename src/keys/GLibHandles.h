// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Owning handles for what GLib and libsecret hand out, so that every early return lets go of it,
// and the words of a GError, which say why the keyring failed.

#include <libsecret/secret.h>
#include <memory>
#include <string>

namespace quellmark::glib {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ObjectList = std::unique_ptr<GList, ObjectListFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct SourceUnref {
    void operator()(GSource* source) const {
        g_source_destroy(source);
        g_source_unref(source);
    }
};
// A source attached to a context, taken off it again when let go.
using SourcePtr = std::unique_ptr<GSource, SourceUnref>;

// "<domain>: <message>", or empty without an error.
inline std::string describe(const GError* error) {
    if (!error)
        return {};
    return std::string(g_quark_to_string(error->domain)) + ": " +
           (error->message ? error->message : "(no message)");
}

} // namespace quellmark::glib
