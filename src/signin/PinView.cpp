/*
 * Shows the PIN steps on one card, with texts, digit field and fingerprint controls chosen by the
 * PinModel's mode. Input goes to the model, and its changed signal calls update, which redraws
 * everything from the model and the stored preferences. The digit field is replaced when the step
 * moves between creating and repeating, so references to it do not outlast a step.
 */
#include "signin/PinView.h"

#include <glib/gi18n.h>

#include "platform/core/MainLoop.h"
#include "platform/core/Translation.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "ui/Accessible.h"
#include "ui/DeleteLater.h"
#include "ui/Template.h"
#include "store/PrefKeys.h"

using ui::Color;

namespace {
constexpr int kDigits = 4;

// Unlock can share a name with create because a model that starts in unlock does not leave it, so
// the two fields never have to be told apart.
std::string identityOf(PinModel::Mode mode) { return mode == PinModel::Mode::confirm ? "confirm" : "create"; }
}  // namespace

PinView::PinView(std::shared_ptr<PinModel> model) : PinView(ui::Template("ui/pin.ui"), std::move(model)) {}

PinView::PinView(const ui::Template& parts, std::shared_ptr<PinModel> model)
    : model_(std::move(model)),
      column_(parts.get<Gtk::Box>("column")),
      title_(parts.get<Gtk::Label>("title")),
      subtitle_(parts.get<Gtk::Label>("subtitle")),
      message_(parts.get<Gtk::Label>("message")),
      fieldSlot_(parts.get<Gtk::Box>("field-slot")),
      fingerprintRow_(parts.get<Gtk::Box>("fingerprint-row")),
      fingerprintSwitch_(parts.get<Gtk::Switch>("fingerprint-switch")),
      fingerprintLink_(_("Открыть по отпечатку пальца"), Color::ink, [this] { model_->unlockWithFingerprint(); }),
      forgot_(_("Забыли ПИН-код? Войти по почте"), Color::muted, [this] { model_->forgot(); }) {
  // update works on field_, so a field has to exist before the first redraw.
  buildField(identityOf(model_->mode()));
  ui::a11y::liveRegion(message_);
  connections_ += fingerprintSwitch_.property_active().signal_changed().connect([this] {
    // Setting the switch from update fires this signal too; the guard keeps that from being sent
    // to the model as the operator's choice.
    if (!updating_) model_->setUseFingerprint(fingerprintSwitch_.get_active());
  });
  fingerprintLink_.set_halign(Gtk::Align::CENTER);
  column_.append(fingerprintLink_);
  forgot_.set_halign(Gtk::Align::CENTER);
  column_.append(forgot_);

  setContent(column_);
  connections_ += model_->changed.connect(sigc::mem_fun(*this, &PinView::update));
  // Each time the unlock screen is shown the fingerprint prompt opens without a click (the
  // model decides whether there is one).
  connections_ += signal_map().connect([this] {
    if (model_->mode() == PinModel::Mode::unlock) model_->unlockWithFingerprint();
  });
  update();
}

// A new field for each of creating and repeating: it starts empty and unfocused and takes
// the focus again a moment later.
void PinView::buildField(const std::string& identity) {
  if (field_) {
    // The field leaves its slot while field_ still owns it; ownership is handed over afterwards.
    fieldSlot_.remove(*field_);
    // The old field may be the one whose completion led here.
    ui::deleteLater(std::move(field_));
  }
  fieldIdentity_ = identity;
  // The field starts from the model's current state. After a mismatch the model sets the error
  // before it returns to create, so the new field opens with the error look and loses it after the
  // pause.
  field_ = std::make_unique<ui::DigitsField>(
      kDigits,
      ui::DigitsField::Value{[this] { return model_->pin(); }, [this](const std::string& pin) { model_->setPin(pin); }},
      true, model_->state(), [this](const std::string& pin) { model_->entered(pin); });
  field_->set_size_request(-1, 40);
  fieldSlot_.append(*field_);
}

void PinView::update() {
  // A counter rather than a flag: if a redraw sets off another one, the guard holds until the
  // outer one ends.
  ++updating_;
  const PinModel& m = *model_;
  bool unlock = m.mode() == PinModel::Mode::unlock;
  switch (m.mode()) {
    case PinModel::Mode::create:
      title_.set_text(_("Придумайте ПИН-код"));
      break;
    case PinModel::Mode::confirm:
      title_.set_text(_("Повторите ПИН-код"));
      break;
    case PinModel::Mode::unlock:
      title_.set_text(_("Введите ПИН-код"));
      break;
  }
  // The address is shown only when unlocking; if none is stored, the general line stands in for
  // it.
  std::string email = unlock ? prefs::domain().string(prefs::keys::kEmail) : std::string();
  subtitle_.set_text(!email.empty() ? email : _("4 цифры — чтобы открыть Quorix на этом компьютере без почты"));

  // Done before the name and state are set below, so that they reach the new field and not the one
  // being replaced.
  if (identityOf(m.mode()) != fieldIdentity_) buildField(identityOf(m.mode()));
  // The field tells a screen reader which step this is: the steps sound alike otherwise.
  const std::string title = title_.get_text();
  field_->setAccessibleName(email.empty() ? i18n::fill(_("{}, 4 цифры"), {title})
                                          : i18n::fill(_("{} для {}, 4 цифры"), {title, email}));
  field_->update(m.state());
  message_.set_text(m.message().empty() ? " " : m.message());

  // Creating and repeating offer the switch, unlocking offers the link, and both need an available
  // reader. The link also needs the saved preference, which counts as on until a boolean false is
  // stored.
  fingerprintRow_.set_visible(!unlock && m.fingerprintAvailable());
  fingerprintSwitch_.set_active(m.useFingerprint());
  fingerprintLink_.set_visible(unlock && m.fingerprintAvailable() && store::useFingerprint());
  forgot_.set_visible(unlock);
  --updating_;
}
