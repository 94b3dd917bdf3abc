#pragma once

// The notes the sign-in screen shows under its title; the shell and the cabinet's navigation
// policy both sign out with them.
namespace signin {

inline constexpr const char* kNoteForgotPin = "Войдите по почте и задайте новый ПИН-код";
inline constexpr const char* kNoteElsewhere =
    "Вы вошли в Quorix на другом устройстве, поэтому здесь вход закрыт. Один вход работает "
    "только на одном устройстве.";
inline constexpr const char* kNoteSessionOver = "Сессия закончилась — войдите снова";

}  // namespace signin
