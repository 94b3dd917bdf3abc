#pragma once
#include <glib/gi18n.h>

// The notes the sign-in screen shows under its title; the shell and the cabinet's navigation
// policy both sign out with them. Message ids: the sign-in model shows them translated.
namespace signin {

inline constexpr const char* kNoteForgotPin = N_("Войдите по почте и задайте новый ПИН-код");
inline constexpr const char* kNoteElsewhere =
    N_("Вы вошли в Quorix на другом устройстве, поэтому здесь вход закрыт. Один вход работает "
       "только на одном устройстве.");
inline constexpr const char* kNoteSessionOver = N_("Сессия закончилась — войдите снова");

}  // namespace signin
