#pragma once
#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/core/StatusIcon.h"
#include "platform/linux/StatusIconImages.h"

struct _QuorixBusStatusNotifierItem;
struct _QuorixBusDbusmenu;

namespace statusicon {

// The icon's title, which panels that show only the title show: the name, with the counts
// that are not 0 («Quorix — ждут: 2», «Quorix — непрочитанных: 3, ждут: 1», «Quorix»).
std::string title(long long unread, long long inbox);
// The tooltip's text under its title (the name): «непрочитанных: 3, ждут: 1».
std::string description(long long unread, long long inbox);

}  // namespace statusicon

// The status icon as a StatusNotifierItem (org.kde.StatusNotifierItem at /StatusNotifierItem)
// with its menu over com.canonical.dbusmenu at /MenuBar: what KDE Plasma, Xfce, LXQt,
// Cinnamon and GNOME with the AppIndicator extension show. The item registers with the
// org.kde.StatusNotifierWatcher whenever one is on the bus (again when a new one appears);
// without one it waits without a word.
class StatusNotifierItem : public StatusIcon {
 public:
  // What the panel draws: themed names for panels that prefer them, with the folder that
  // holds them as a theme, and the pictures themselves for panels whose theme lacks them.
  struct Look {
    std::string iconName;       // empty: the application id
    std::string attentionName;  // empty: none
    std::string themePath;      // empty: the desktop's theme only
    std::vector<statusicon::Pixmap> icon, attention;
  };

  // `busAddress` empty means the session bus. `adoptToken` takes the activation token a panel
  // hands over (ProvideXdgActivationToken) just before a click.
  explicit StatusNotifierItem(std::string applicationId, std::string busAddress = {}, Look look = {},
                              std::function<void(const std::string&)> adoptToken = {});
  ~StatusNotifierItem() override;
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  void setCounts(long long unread, long long inbox) override;
  void setLockEnabled(bool on) override;
  void setReplyOffered(bool on) override;

  // The well-known name the item is registered under.
  const std::string& busName() const { return busName_; }
  bool needsAttention() const { return inbox_ > 0; }

 private:
  void describeItem();
  void describeCounts();
  void describeMenu();
  void registerWithWatcher();
  // The item's and the menu's methods, answered at once.
  bool activated(GDBusMethodInvocation* call, gint x, gint y);
  bool secondaryActivated(GDBusMethodInvocation* call, gint x, gint y);
  bool contextMenu(GDBusMethodInvocation* call, gint x, gint y);
  bool scrolled(GDBusMethodInvocation* call, gint delta, const gchar* orientation);
  bool tokenProvided(GDBusMethodInvocation* call, const gchar* token);
  bool getLayout(GDBusMethodInvocation* call, gint parent, gint depth, const gchar* const* names);
  bool getGroupProperties(GDBusMethodInvocation* call, GVariant* ids, const gchar* const* names);
  bool getProperty(GDBusMethodInvocation* call, gint id, const gchar* name);
  bool event(GDBusMethodInvocation* call, gint id, const gchar* event, GVariant* data, guint timestamp);
  bool eventGroup(GDBusMethodInvocation* call, GVariant* events);
  bool aboutToShow(GDBusMethodInvocation* call, gint id);
  bool aboutToShowGroup(GDBusMethodInvocation* call, GVariant* ids);
  static bool unknownItem(GDBusMethodInvocation* call);

  GVariant* layoutOf(int id, bool withChildren) const;
  GVariant* itemProperties(int id) const;
  bool shown(int id) const;
  void run(int menuItem);

  std::string applicationId_;
  std::string busName_;
  Look look_;
  std::function<void(const std::string&)> adoptToken_;
  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<_QuorixBusStatusNotifierItem> item_;  // the generated skeletons
  GObjectPtr<_QuorixBusDbusmenu> menu_;
  unsigned owner_ = 0, watcher_ = 0;
  long long unread_ = 0, inbox_ = 0;
  bool lockEnabled_ = true;
  bool replyOffered_ = false;
  unsigned revision_ = 1;  // of the menu's layout
  Lifetime lifetime_;
};
