#pragma once
#include <string>
#include <string_view>

#include "service/API.h"

// How a reply of the service becomes the result of a call. No network here.
namespace api {

// A 2xx status yields the body's object (an empty one when the body is not a JSON object);
// any other status an APIError with the service's `detail` code and message when it gives them.
APIResult mapReply(long status, std::string_view body);

// "Ошибка сервера (" + status + "). Попробуйте ещё раз"
std::string serverErrorMessage(long status);

}  // namespace api
