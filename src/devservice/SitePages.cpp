// Pages a browser sees outside the cabinet: the sign-in page (where an ended session lands)
// with its script, and the download page of the version reply.
#include <string>

#include "devservice/SiteAssets.h"

namespace devservice::assets {

namespace {

// The ids signin, email, code, submit and error are what kLoginScript looks up, so they must
// change in both places. The script tag stands after the form because the script looks the
// elements up as soon as it runs. With novalidate the browser does not check the fields, so an
// empty address reaches the service and its refusal appears in the error paragraph. The code
// field's maxlength matches the six digits SignIn::requestCode() issues.
const char* const kLoginPage = R"QRX(<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quorix — вход</title>
<link rel="icon" href="/static/logo.svg" type="image/svg+xml">
<link rel="stylesheet" href="/static/cabinet.css">
</head>
<body>
<main class="sheet-page">
  <section class="sheet">
    <div class="mark"><img src="/static/logo.svg" alt="">Quorix</div>
    <h1>Сессия закончилась</h1>
    <p>{{note}}</p>
    <form id="signin" novalidate>
      <input id="email" type="email" autocomplete="email" placeholder="Электронная почта" required>
      <input id="code" type="text" inputmode="numeric" maxlength="6" placeholder="Код из письма" hidden>
      <button class="btn primary" id="submit" type="submit">Получить код</button>
      <p class="error" id="error"></p>
    </form>
    <p class="hint">У локального сервиса код печатается в его консоли и лежит в /dev/mailbox.</p>
  </section>
</main>
<script src="/static/login.js"></script>
</body>
</html>
)QRX";

// One form serves two steps, told apart by `challenge`: while it is null a submit asks for a code,
// afterwards it sends the code with that challenge. A wrong code leaves `challenge` set, so the
// next submit tries again without a new mail. call() turns failures into a result with a message:
// a 502 without a JSON body shows as "Ошибка 502", a lost connection as its own text. The button
// stays disabled during a request, which keeps a second click from posting twice.
const char* const kLoginScript = R"QRX((() => {
  'use strict';
  const form = document.getElementById('signin');
  const email = document.getElementById('email');
  const code = document.getElementById('code');
  const submit = document.getElementById('submit');
  const error = document.getElementById('error');
  let challenge = null;

  const call = async (path, body) => {
    try {
      const response = await fetch(path, {
        method: 'POST', credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
        body: JSON.stringify(body),
      });
      const json = await response.json().catch(() => null);
      const detail = json && json.detail;
      return { ok: response.ok, json, message: (detail && detail.message) || `Ошибка ${response.status}` };
    } catch (e) {
      return { ok: false, json: null, message: 'Нет связи с сервером' };
    }
  };

  // The same two calls the client makes; the service sets the session cookie for a browser.
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    error.textContent = '';
    submit.disabled = true;
    if (!challenge) {
      const r = await call('/api/app/login/email', { email: email.value.trim() });
      if (r.ok) {
        challenge = r.json.challenge;
        email.disabled = true;
        code.hidden = false;
        code.focus();
        submit.textContent = 'Войти';
      } else {
        error.textContent = r.message;
      }
    } else {
      const r = await call('/api/app/login/code', { challenge, code: code.value.trim() });
      if (r.ok) location.href = '/app';
      else error.textContent = r.message;
    }
    submit.disabled = false;
  });
})();
)QRX";

// Needs no script; {{version}} in the heading is its only placeholder, and filled() replaces just
// one, so a second use of it would stay visible as typed.
const char* const kDownloadPage = R"QRX(<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quorix для Linux</title>
<link rel="icon" href="/static/logo.svg" type="image/svg+xml">
<link rel="stylesheet" href="/static/cabinet.css">
</head>
<body>
<main class="sheet-page">
  <section class="sheet">
    <div class="mark"><img src="/static/logo.svg" alt="">Quorix</div>
    <h1>Quorix для Linux {{version}}</h1>
    <p>Это страница загрузки локального сервиса: здесь нет настоящего пакета. Соберите клиент
      из исходников командой <code>bash scripts/demo.sh</code>.</p>
  </section>
</main>
</body>
</html>
)QRX";

// Replaces once and does not search the inserted value, so braces inside a value stay plain text.
// Without the key the page is returned as it came.
std::string filled(std::string page, std::string_view key, std::string_view value) {
  if (auto at = page.find(key); at != std::string::npos) page.replace(at, key.size(), value);
  return page;
}

}  // namespace

// Both notes are fixed texts without markup characters, so they go in unescaped.
std::string loginPage(bool elsewhere) {
  return filled(kLoginPage, "{{note}}",
                elsewhere ? "Вы вошли в Quorix на другом устройстве, поэтому здесь вход закрыт. "
                            "Один вход работает только на одном устройстве."
                          : "Войдите снова, чтобы вернуться к диалогам.");
}

// The version is a value from the caller, so it is escaped before it lands in the heading: "1<2"
// is shown as typed and opens no tag.
std::string downloadPage(std::string_view version) {
  return filled(kDownloadPage, "{{version}}", htmlEscaped(version));
}

// The view points into a string literal, which lives as long as the program, so callers may keep
// it.
std::string_view loginScript() { return kLoginScript; }

}  // namespace devservice::assets
