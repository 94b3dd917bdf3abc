/*
 * Keeps proxy logins in the desktop's secret store through blocking libsecret calls. Finding,
 * storing and clearing share one schema and select items by the proxy attribute; the user name is
 * a second attribute and the password is the secret. Storing clears the proxy's items first.
 * Errors are freed unreported, so a caller sees just an empty result or false.
 */
#include "platform/linux/SecretProxyLogins.h"

#include <glib/gi18n.h>
#include <libsecret/secret.h>

#include "BuildConfig.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/Translation.h"

namespace {

const SecretSchema* schema() {
  // The schema keeps a bare pointer into this string, so both are static and the string is built
  // first.
  static const std::string name = std::string(buildconfig::kBundleId) + ".ProxyLogin";
  static const SecretSchema s = {name.c_str(),
                                 SECRET_SCHEMA_NONE,
                                 {{"proxy", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

}  // namespace

std::optional<proxylogins::Login> SecretProxyLogins::find(const std::string& proxy) {
  GError* error = nullptr;
  GList* found = secret_password_search_sync(
      schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error,
      "proxy", proxy.c_str(), nullptr);
  if (error) g_error_free(error);  // no store, or locked: nothing remembered
  std::optional<proxylogins::Login> login;
  // Stops at the first item that has both a user name and a readable password; incomplete items
  // are passed over.
  for (GList* it = found; it && !login; it = it->next) {
    auto* item = static_cast<SecretRetrievable*>(it->data);
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    const char* user = attributes ? static_cast<const char*>(g_hash_table_lookup(attributes, "user")) : nullptr;
    SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr);
    const char* password = value ? secret_value_get_text(value) : nullptr;
    // Both pointers belong to the objects released just below, so the login is filled before the
    // unrefs.
    if (user && password) login = proxylogins::Login{user, password};
    if (value) secret_value_unref(value);
    if (attributes) g_hash_table_unref(attributes);
  }
  g_list_free_full(found, g_object_unref);
  return login;
}

bool SecretProxyLogins::remember(const std::string& proxy, const proxylogins::Login& login) {
  // An item stored under another user name has different attributes and would not be replaced. If
  // the store then fails, the earlier login is already gone.
  forget(proxy);  // one login per proxy
  const std::string label = i18n::fill(_("Quorix: прокси {}"), {proxy});
  GError* error = nullptr;
  bool ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), login.password.c_str(),
                                       nullptr, &error, "proxy", proxy.c_str(), "user", login.user.c_str(), nullptr);
  if (error) g_error_free(error);  // never printed: the message may quote the item
  return ok;
}

void SecretProxyLogins::forget(const std::string& proxy) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "proxy", proxy.c_str(), nullptr);
  if (error) g_error_free(error);
}
