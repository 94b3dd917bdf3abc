/*
 * Shows both setup steps in one card, with just the model's current one visible. The constructor
 * places its own buttons and links among the template's widgets and sends their presses to the
 * model. The model's changed signal then leads to update(), which works out every visibility from
 * the model and keeps no state here.
 */
#include "setup/SetupView.h"

#include <glib/gi18n.h>

#include "ui/Accessible.h"
#include "ui/Template.h"

using ui::Color;

namespace {

constexpr int kButtonGap = 4;  // above the button, on top of the column's spacing

// Read as one sentence after another: a question keeps its own mark.
std::string titled(const Gtk::Label& title, const Gtk::Label& text) {
  std::string out = title.get_text();
  const char last = out.empty() ? '.' : out.back();
  out += last == '?' || last == '!' || last == '.' ? " " : ". ";
  out += text.get_text();
  return out;
}

}  // namespace

// The temporary template lives until the delegated constructor returns; the members refer to its
// widgets, not to the template.
SetupView::SetupView(std::shared_ptr<SetupModel> model) : SetupView(ui::Template("ui/setup.ui"), std::move(model)) {}

SetupView::SetupView(const ui::Template& parts, std::shared_ptr<SetupModel> model)
    : model_(std::move(model)),
      notifications_(parts.get<Gtk::Box>("notifications")),
      launch_(parts.get<Gtk::Box>("launch")),
      denied_(parts.get<Gtk::Label>("denied")),
      hint_(parts.get<Gtk::Label>("hint")),
      noService_(parts.get<Gtk::Label>("no-service")),
      allow_(_(setup::kAllowButton), false, false, [this] { model_->allowNotifications(); }),
      notNowRow_(parts.get<Gtk::Box>("not-now-row")),
      notNow_(_(setup::kSkipLink), Color::muted, [this] { model_->skip(); }),
      message_(parts.get<Gtk::Label>("message")),
      enable_(_(setup::kEnableButton), false, false, [this] { model_->enableLaunch(); }),
      skip_(_(setup::kSkipLink), Color::muted, [this] { model_->skip(); }) {
  add_css_class("quorix-setup");

  allow_.set_margin_top(kButtonGap);
  // GTK needs the sibling to be a child of the same box, so the no-service label must stay inside
  // the notifications box.
  notifications_.insert_child_after(allow_, noService_);
  notNow_.set_halign(Gtk::Align::CENTER);
  notNow_.set_hexpand(true);
  notNowRow_.append(notNow_);
  // These lines appear without the focus moving, so a screen reader has to be told to announce
  // them.
  ui::a11y::liveRegion(denied_);
  ui::a11y::liveRegion(noService_);
  ui::a11y::describe(allow_, titled(parts.get<Gtk::Label>("notifications-title"), parts.get<Gtk::Label>("notifications-text")));

  ui::a11y::liveRegion(message_);
  enable_.set_margin_top(kButtonGap);
  launch_.insert_child_after(enable_, message_);
  ui::a11y::describe(enable_, titled(parts.get<Gtk::Label>("launch-title"), parts.get<Gtk::Label>("launch-text")));
  skip_.set_halign(Gtk::Align::CENTER);
  skip_.set_hexpand(true);
  parts.get<Gtk::Box>("skip-row").append(skip_);

  setContent(parts.get<Gtk::Box>("pages"));
  connections_ += model_->changed.connect(sigc::mem_fun(*this, &SetupView::update));
  // The signal reports later changes only, so the first state is drawn by hand.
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
  // Follows the same flag that allowNotifications() branches on, which keeps the caption true to
  // what a press does.
  allow_.setTitle(m.denied() ? _(setup::kOpenSettingsButton) : _(setup::kAllowButton));

  message_.set_text(m.message());
  message_.set_visible(!m.message().empty());
}
