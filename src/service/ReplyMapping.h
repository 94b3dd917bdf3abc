#pragma once
#include <string>
#include <string_view>

#include "service/API.h"

// How a reply of the service becomes the result of a call. No network here.
namespace api {

// A 2xx status yields the body's object; an empty body (204 and the like) an empty one. A 2xx
// with any other body (a proxy's page, cut-off JSON, a list) is the unexpected reply: the
// service always answers an object. Any other status gives an APIError with the service's
// `detail` code and message when it gives them.
APIResult mapReply(long status, std::string_view body);
// The same, with what the call at `path` needs of a success: the sign-in code's reply must
// carry a non-empty text `token`.
APIResult mapReply(long status, std::string_view body, std::string_view path);

// "Ошибка сервера (" + status + "). Попробуйте ещё раз"
std::string serverErrorMessage(long status);
// A success that is not what the service sends: code "unexpected_reply".
APIError unexpectedReply(long status);

}  // namespace api
