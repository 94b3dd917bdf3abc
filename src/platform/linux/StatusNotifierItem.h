#pragma once
#include <gio/gio.h>

#include <string>

#include "platform/core/GObjectPtr.h"
#include "platform/core/StatusIcon.h"

// The status icon as a StatusNotifierItem (org.kde.StatusNotifierItem at /StatusNotifierItem)
// with its menu over com.canonical.dbusmenu at /MenuBar: what KDE Plasma, Xfce, Cinnamon and
// GNOME with the AppIndicator extension show. The item registers with the
// org.kde.StatusNotifierWatcher whenever one is on the bus (again when a new one appears);
// without one it waits without a word.
class StatusNotifierItem : public StatusIcon {
 public:
  // `busAddress` empty means the session bus.
  explicit StatusNotifierItem(std::string applicationId, std::string busAddress = {});
  ~StatusNotifierItem() override;
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  void setCounts(long long unread, long long inbox) override;
  void setLockEnabled(bool on) override;

  // The well-known name the item is registered under.
  const std::string& busName() const { return busName_; }
  bool needsAttention() const { return inbox_ > 0; }

 private:
  static void itemCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* itemProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                GError** error, gpointer self);
  static void menuCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* menuProperty(GDBusConnection*, const char*, const char*, const char*, const char* name,
                                GError** error, gpointer self);
  static void watcherAppeared(GDBusConnection*, const char*, const char*, gpointer self);

  GVariant* toolTipValue() const;
  void emit(const char* signal, GVariant* parameters);
  void run(int menuItem);

  std::string applicationId_;
  std::string busName_;
  GObjectPtr<GDBusConnection> bus_;
  unsigned itemRegistration_ = 0, menuRegistration_ = 0, owner_ = 0, watcher_ = 0;
  long long unread_ = 0, inbox_ = 0;
  bool lockEnabled_ = true;
};
