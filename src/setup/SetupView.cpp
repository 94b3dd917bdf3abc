#include "setup/SetupView.h"

#include "ui/Accessible.h"
#include "ui/Text.h"

using ui::Color;
using ui::Weight;

namespace {

constexpr int kButtonGap = 4;  // above the button, on top of the column's spacing

// Read as one sentence after another: a question keeps its own mark.
std::string titled(const char* title, const char* text) {
  std::string out = title;
  const char last = out.empty() ? '.' : out.back();
  out += last == '?' || last == '!' || last == '.' ? " " : ". ";
  out += text;
  return out;
}

}  // namespace

SetupView::SetupView(std::shared_ptr<SetupModel> model)
    : model_(std::move(model)),
      allow_(setup::kAllowButton, false, false, [this] { model_->allowNotifications(); }),
      notNow_(setup::kSkipLink, Color::muted, [this] { model_->skip(); }),
      enable_(setup::kEnableButton, false, false, [this] { model_->enableLaunch(); }),
      skip_(setup::kSkipLink, Color::muted, [this] { model_->skip(); }) {
  add_css_class("quorix-setup");

  ui::text(notificationsTitle_, setup::kNotificationsTitle, 24, Weight::bold, Color::ink);
  ui::text(notificationsText_, setup::kNotificationsText, 15, Weight::regular, Color::ink);
  ui::text(denied_, setup::kDeniedText, 14, Weight::regular, Color::danger);
  ui::text(hint_, setup::kAskHint, 13, Weight::regular, Color::muted);
  ui::text(noService_, setup::kNoServiceText, 14, Weight::regular, Color::danger);
  allow_.set_margin_top(kButtonGap);
  notNow_.set_halign(Gtk::Align::CENTER);
  notNow_.set_hexpand(true);
  notNowRow_.append(notNow_);
  ui::a11y::liveRegion(denied_);
  ui::a11y::liveRegion(noService_);
  ui::a11y::describe(allow_, titled(setup::kNotificationsTitle, setup::kNotificationsText));
  // Each step is a group named by its title.
  ui::a11y::role(notifications_, GTK_ACCESSIBLE_ROLE_GROUP);
  ui::a11y::labelledBy(notifications_, notificationsTitle_);
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&notificationsTitle_, &notificationsText_, &denied_,
                                                                &noService_, &allow_, &hint_, &notNowRow_})
    notifications_.append(*part);

  ui::text(launchTitle_, setup::kLaunchTitle, 24, Weight::bold, Color::ink);
  ui::text(launchText_, setup::kLaunchText, 15, Weight::regular, Color::ink);
  ui::text(message_, "", 14, Weight::regular, Color::danger);
  ui::a11y::liveRegion(message_);
  enable_.set_margin_top(kButtonGap);
  ui::a11y::describe(enable_, titled(setup::kLaunchTitle, setup::kLaunchText));
  ui::a11y::role(launch_, GTK_ACCESSIBLE_ROLE_GROUP);
  ui::a11y::labelledBy(launch_, launchTitle_);
  skip_.set_halign(Gtk::Align::CENTER);
  skip_.set_hexpand(true);
  skipRow_.append(skip_);
  for (Gtk::Widget* part :
       std::initializer_list<Gtk::Widget*>{&launchTitle_, &launchText_, &message_, &enable_, &skipRow_})
    launch_.append(*part);

  pages_.append(notifications_);
  pages_.append(launch_);
  setContent(pages_);
  connections_ += model_->changed.connect(sigc::mem_fun(*this, &SetupView::update));
  update();
}

void SetupView::update() {
  const SetupModel& m = *model_;
  bool notifications = m.step() == SetupModel::Step::notifications;
  notifications_.set_visible(notifications);
  launch_.set_visible(!notifications);

  // Without a service there is nothing to allow: the card says so and lets the operator on.
  denied_.set_visible(m.denied() && !m.noService());
  noService_.set_visible(m.noService());
  allow_.set_visible(!m.noService());
  hint_.set_visible(!m.denied() && !m.noService());
  notNowRow_.set_visible(m.noService());
  allow_.setTitle(m.denied() ? setup::kOpenSettingsButton : setup::kAllowButton);

  message_.set_text(m.message());
  message_.set_visible(!m.message().empty());
}
