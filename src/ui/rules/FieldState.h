#pragma once

// The look of an input field.
enum class FieldState { normal, ok, error };
