// The cabinet page's markup, the stylesheet every page shares and the logo.
#include <string>

#include "devservice/SiteAssets.h"

namespace devservice::assets {

namespace {

// A template with three marks that cabinetPage fills: {{operator}} stands in three places (a body
// attribute, the avatar's title and the list footer), {{initial}} and {{bridge}} in one each. The
// marks must keep this exact spelling, or the text stays on the page as it is. The bridge sits in
// the head, so it runs before the body is parsed and before cabinet.js at the end. The dialog list
// is empty here, and the conversation, the demo panel and the toast start hidden, so at first just
// the "choose a dialog" pane shows. The QRX delimiter lets quotes and brackets stand unescaped.
const char* const kCabinetPage = R"QRX(<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quorix — диалоги</title>
<link rel="icon" href="/static/logo.svg" type="image/svg+xml">
<link rel="stylesheet" href="/static/cabinet.css">
<script>{{bridge}}</script>
</head>
<body data-operator="{{operator}}">
<div class="app">
  <nav class="rail" id="rail" aria-label="Разделы">
    <a class="rail-logo" href="#/dialogs" title="Quorix"><img src="/static/logo.svg" alt="Quorix" width="40" height="40"></a>
    <a class="rail-item active" href="#/dialogs" title="Диалоги">
      <svg viewBox="0 0 24 24" aria-hidden="true"><path d="M4 5.5A1.5 1.5 0 0 1 5.5 4h13A1.5 1.5 0 0 1 20 5.5v9a1.5 1.5 0 0 1-1.5 1.5H10l-4.5 4v-4h0A1.5 1.5 0 0 1 4 14.5z"/><path d="M8 9h8M8 12h5"/></svg>
      <span>Диалоги</span><b class="rail-count" id="railCount" hidden></b>
    </a>
    <a class="rail-item" href="/app/files/report.pdf" title="Отчёт за неделю (PDF)">
      <svg viewBox="0 0 24 24" aria-hidden="true"><path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4M12 10v7M9 14l3 3 3-3"/></svg>
      <span>Отчёт</span>
    </a>
    <a class="rail-item" href="https://example.com/help" rel="noopener" title="Справка (откроется в браузере)">
      <svg viewBox="0 0 24 24" aria-hidden="true"><circle cx="12" cy="12" r="9"/><path d="M9.6 9.3a2.5 2.5 0 1 1 3.4 2.4c-.7.3-1 .8-1 1.6M12 16.8v.1"/></svg>
      <span>Справка</span>
    </a>
    <button class="rail-item" id="demoToggle" type="button" title="Демо: события сервиса" aria-expanded="false">
      <svg viewBox="0 0 24 24" aria-hidden="true"><path d="M9 3h6M10 3v6l-5.2 9.1A2 2 0 0 0 6.5 21h11a2 2 0 0 0 1.7-2.9L14 9V3"/><path d="M7.5 15h9"/></svg>
      <span>Демо</span>
    </button>
    <div class="rail-spacer"></div>
    <div class="avatar me" title="{{operator}}">{{initial}}</div>
    <button class="rail-item" id="logout" type="button" title="Выйти из кабинета">
      <svg viewBox="0 0 24 24" aria-hidden="true"><path d="M14 4h4.5A1.5 1.5 0 0 1 20 5.5v13a1.5 1.5 0 0 1-1.5 1.5H14M10 8l-4 4 4 4M6 12h9"/></svg>
      <span>Выйти</span>
    </button>
  </nav>

  <section class="list" aria-label="Диалоги">
    <header class="list-head">
      <h1>Диалоги <span class="online" title="На связи"></span></h1>
      <div class="filters" role="tablist">
        <button type="button" class="on" data-filter="all">Все</button>
        <button type="button" data-filter="queue">Очередь <b id="queueCount" hidden></b></button>
        <button type="button" data-filter="mine">Мои</button>
      </div>
    </header>
    <ul class="dialogs" id="dialogs"></ul>
    <p class="list-empty" id="listEmpty" hidden>Здесь пока пусто</p>
    <footer class="list-foot">
      <span class="operator">{{operator}}</span>
    </footer>
  </section>

  <main class="pane" id="pane">
    <div class="pane-empty" id="paneEmpty">
      <img src="/static/logo.svg" alt="" width="64" height="64">
      <h2>Выберите диалог</h2>
      <p>Новые сообщения посетителей появятся в списке слева. Кнопка «Демо» на боковой панели
        пишет от имени посетителя.</p>
      <p class="links"><a href="/app/files/report.pdf">Скачать отчёт за неделю</a> ·
        <a href="https://example.com/help" rel="noopener">Справка</a></p>
    </div>
    <div class="pane-empty" id="paneMissing" hidden>
      <h2>Диалог не найден</h2>
      <p>Возможно, его уже закрыли. <a href="#/dialogs">К списку диалогов</a></p>
    </div>
    <section class="conv" id="conv" hidden>
      <header class="conv-head">
        <div class="avatar" id="convAvatar"></div>
        <div class="grow">
          <h2 id="convVisitor"></h2>
          <p id="convSite"></p>
        </div>
        <span class="tag" id="convTag"></span>
        <button class="btn accent" id="take" type="button" hidden>Взять диалог</button>
      </header>
      <div class="messages" id="messages" aria-live="polite"></div>
      <form class="composer" id="composer">
        <textarea id="replyText" rows="2" placeholder="Напишите ответ…" title="Enter — отправить, Shift+Enter — новая строка"></textarea>
        <button class="btn primary" id="send" type="submit">Отправить</button>
        <p class="composer-error" id="replyError" hidden></p>
      </form>
    </section>
  </main>
</div>

<aside class="demo" id="demo" hidden aria-label="Демо">
  <header><h3>Демо</h3><button type="button" class="close" id="demoClose" title="Закрыть">×</button></header>
  <label>Посетитель<input type="text" id="demoVisitor" placeholder="Имя по очереди" maxlength="100"></label>
  <label>Сообщение<input type="text" id="demoText" value="Здравствуйте! Подскажите, есть ли доставка в Казань?" maxlength="4000"></label>
  <label class="check"><input type="checkbox" id="demoSame"> в открытый диалог</label>
  <button type="button" class="btn" id="demoWrite">Написать от посетителя</button>
  <button type="button" class="btn" id="demoHandoff">Передать диалог</button>
  <button type="button" class="btn" id="demoFail">Следующий ответ — ошибка</button>
  <button type="button" class="btn warn" id="demoElsewhere">Завершить сессию (другое устройство)</button>
  <button type="button" class="btn warn" id="demoExpire">Завершить сессию</button>
  <p class="demo-note" id="demoNote"></p>
</aside>
<div class="toast" id="toast" hidden>Нет связи с сервером. Повторяем…</div>
<script src="/static/cabinet.js"></script>
</body>
</html>
)QRX";

// The [hidden] rule needs its !important: .conv, .demo and others set display themselves, which
// would otherwise beat the browser's own rule and show hidden parts. Widths hang on --rail and
// --list, so the media queries change just those: at 640px the rail is 60px, its items 48px and
// the demo panel starts at 72px. Both queries match there, and the narrow one must stay last for
// its 200px list to win over 260px. min-height: 0 down to .messages lets a long conversation
// scroll inside the pane instead of stretching it. The tag and message classes share Cabinet's tab
// and sender words.
const char* const kStylesheet = R"QRX(:root {
  --ink: #23262B; --page: #F3F4F6; --muted: #6B7078; --line: #D9DCE1; --card: #FFFFFF;
  --green: #2BDB7C; --green-text: #127A45; --green-soft: #E3F9EC; --danger: #D93B3B;
  --rail: 72px; --list: 320px;
}
* { box-sizing: border-box; }
[hidden] { display: none !important; }
html, body { height: 100%; margin: 0; }
body {
  font-family: Onest, Inter, system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif;
  font-size: 14px; line-height: 1.45; color: var(--ink); background: var(--page);
  -webkit-font-smoothing: antialiased;
}
a { color: var(--green-text); }
button { font-family: inherit; }

.app { display: grid; grid-template-columns: var(--rail) var(--list) minmax(0, 1fr); height: 100vh; }

.rail {
  background: var(--ink); color: #B9BEC6; display: flex; flex-direction: column;
  align-items: center; gap: 4px; padding: 14px 0 12px; overflow: hidden;
}
.rail-logo { display: block; margin-bottom: 14px; }
.rail-logo img { display: block; width: 40px; height: 40px; }
.rail-item {
  position: relative; width: calc(var(--rail) - 12px); display: flex; flex-direction: column;
  align-items: center; gap: 3px; padding: 8px 0 7px; border: 0; border-radius: 12px;
  background: none; color: inherit; text-decoration: none; font-size: 10.5px; font-weight: 500;
  line-height: 1.1; cursor: pointer;
}
.rail-item svg {
  width: 22px; height: 22px; fill: none; stroke: currentColor; stroke-width: 1.8;
  stroke-linecap: round; stroke-linejoin: round;
}
.rail-item:hover, .rail-item[aria-expanded="true"] { background: rgba(255, 255, 255, .08); color: #FFFFFF; }
.rail-item.active { background: rgba(43, 219, 124, .14); color: var(--green); }
.rail-item:disabled { opacity: .5; cursor: default; }
.rail-count {
  position: absolute; top: 2px; right: 4px; min-width: 18px; height: 18px; padding: 0 5px;
  border-radius: 9px; background: var(--green); color: var(--ink); font-size: 11px;
  font-weight: 700; line-height: 18px; text-align: center;
}
.rail-spacer { flex: 1; }

.avatar {
  flex: none; width: 40px; height: 40px; border-radius: 50%; display: grid; place-items: center;
  color: #FFFFFF; font-weight: 700; font-size: 15px; background: #8A8F98;
}
.avatar.me { width: 36px; height: 36px; font-size: 14px; background: #3A3E45; color: var(--green); margin-bottom: 6px; }

.list { background: var(--card); border-right: 1px solid var(--line); display: flex; flex-direction: column; min-width: 0; min-height: 0; }
.list-head { padding: 18px 16px 10px; }
.list-head h1 { display: flex; align-items: center; gap: 8px; margin: 0 0 12px; font-size: 20px; font-weight: 700; letter-spacing: -.01em; }
.online { width: 8px; height: 8px; border-radius: 50%; background: var(--green); box-shadow: 0 0 0 3px var(--green-soft); }
.online.off { background: var(--danger); box-shadow: 0 0 0 3px #FBE3E3; }
.filters { display: flex; gap: 2px; padding: 3px; border-radius: 10px; background: var(--page); }
.filters button {
  flex: 1; border: 0; border-radius: 8px; background: none; padding: 6px 0; font-size: 13px;
  color: var(--muted); white-space: nowrap; cursor: pointer;
}
.filters button.on { background: var(--card); color: var(--ink); font-weight: 600; box-shadow: 0 1px 2px rgba(0, 0, 0, .08); }
.filters b { display: inline-block; min-width: 18px; margin-left: 2px; padding: 0 5px; border-radius: 9px; background: #FFE9C2; color: #8A5200; font-size: 11px; line-height: 17px; }
.dialogs { list-style: none; margin: 0; padding: 2px 8px 8px; overflow-y: auto; flex: 1; }
.dialog a { display: grid; grid-template-columns: 40px minmax(0, 1fr); gap: 10px; padding: 10px; border-radius: 12px; color: inherit; text-decoration: none; }
.dialog a:hover { background: var(--page); }
.dialog.active a { background: var(--green-soft); }
.dialog .line { display: flex; align-items: center; gap: 6px; min-width: 0; }
.dialog .name { font-weight: 600; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.dialog .time { margin-left: auto; flex: none; color: var(--muted); font-size: 12px; }
.dialog .site { color: var(--muted); font-size: 12px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.dialog .preview { flex: 1; min-width: 0; color: var(--muted); font-size: 13px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.dialog.unread .preview { color: var(--ink); font-weight: 500; }
.count { flex: none; min-width: 20px; height: 20px; padding: 0 6px; border-radius: 10px; background: var(--green); color: var(--ink); font-size: 12px; font-weight: 700; line-height: 20px; text-align: center; }
.list-empty { margin: 24px; text-align: center; color: var(--muted); }
.list-foot { padding: 10px 16px; border-top: 1px solid var(--line); color: var(--muted); font-size: 12px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }

.tag { flex: none; display: inline-block; padding: 1px 8px; border-radius: 6px; font-size: 11px; font-weight: 600; background: var(--page); color: var(--muted); }
.tag.queue { background: #FFF1D6; color: #8A5200; }
.tag.mine { background: var(--green-soft); color: var(--green-text); }
.tag.handoff { background: #ECE8FD; color: #5333B8; }

.pane { display: flex; flex-direction: column; min-width: 0; min-height: 0; background: var(--page); }
.pane-empty { margin: auto; max-width: 380px; padding: 24px; text-align: center; color: var(--muted); }
.pane-empty h2 { margin: 14px 0 6px; font-size: 18px; color: var(--ink); }
.pane-empty .links { font-size: 13px; }
.conv { display: flex; flex-direction: column; height: 100%; min-height: 0; }
.conv-head { display: flex; align-items: center; gap: 12px; padding: 12px 20px; background: var(--card); border-bottom: 1px solid var(--line); }
.conv-head .grow { flex: 1; min-width: 0; }
.conv-head h2 { margin: 0; font-size: 16px; }
.conv-head p { margin: 0; color: var(--muted); font-size: 12.5px; }
.conv-head h2, .conv-head p { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.messages { flex: 1; min-height: 0; overflow-y: auto; padding: 20px 24px; display: flex; flex-direction: column; gap: 8px; }
.msg {
  max-width: min(68%, 560px); padding: 9px 13px; border: 1px solid #E4E6EA; border-radius: 16px;
  background: var(--card); white-space: pre-wrap; overflow-wrap: anywhere;
  box-shadow: 0 1px 1px rgba(0, 0, 0, .03);
}
.msg time { display: block; margin-top: 3px; font-size: 11px; opacity: .6; text-align: right; }
.msg.visitor { align-self: flex-start; border-bottom-left-radius: 6px; }
.msg.operator { align-self: flex-end; background: var(--ink); border-color: var(--ink); color: #FFFFFF; border-bottom-right-radius: 6px; }
.msg.system { align-self: center; max-width: 80%; padding: 2px 10px; border: 0; background: none; box-shadow: none; color: var(--muted); font-size: 12.5px; text-align: center; }
.msg.system time { display: none; }
.composer { display: grid; grid-template-columns: minmax(0, 1fr) auto; gap: 8px 10px; padding: 12px 20px 14px; background: var(--card); border-top: 1px solid var(--line); }
.composer textarea {
  resize: none; min-height: 44px; max-height: 140px; padding: 10px 12px; border: 1px solid var(--line);
  border-radius: 12px; font: inherit; color: var(--ink); outline: none;
}
.composer textarea:focus { border-color: var(--ink); }
.composer .btn { align-self: end; height: 44px; }
.composer-error { grid-column: 1 / -1; margin: 0; color: var(--danger); font-size: 13px; }

.btn {
  height: 38px; padding: 0 16px; border: 1px solid var(--line); border-radius: 10px;
  background: var(--card); color: var(--ink); font-size: 14px; font-weight: 600; cursor: pointer;
}
.btn:hover { border-color: #B8BDC5; }
.btn.primary { background: var(--ink); border-color: var(--ink); color: #FFFFFF; }
.btn.accent { background: var(--green); border-color: var(--green); color: var(--ink); }
.btn:disabled { opacity: .5; cursor: default; }

.demo {
  position: fixed; left: calc(var(--rail) + 12px); bottom: 12px; z-index: 10; width: 300px;
  display: flex; flex-direction: column; gap: 8px; padding: 14px 16px 12px; border-radius: 16px;
  background: var(--card); box-shadow: 0 14px 44px rgba(20, 22, 26, .24);
}
.demo header { display: flex; align-items: center; justify-content: space-between; }
.demo h3 { margin: 0; font-size: 15px; }
.demo .close { border: 0; background: none; font-size: 20px; line-height: 1; color: var(--muted); cursor: pointer; }
.demo label { display: flex; flex-direction: column; gap: 3px; font-size: 12px; color: var(--muted); }
.demo label.check { flex-direction: row; align-items: center; gap: 6px; color: var(--ink); }
.demo input[type="text"] { padding: 7px 9px; border: 1px solid var(--line); border-radius: 8px; font: inherit; color: var(--ink); }
.demo .btn { height: auto; min-height: 34px; padding: 7px 12px; font-size: 13px; line-height: 1.3; text-align: left; }
.demo .btn.warn { color: var(--danger); }
.demo-note { min-height: 17px; margin: 0; font-size: 12px; color: var(--green-text); }
.demo-note.bad { color: var(--danger); }

.toast {
  position: fixed; top: 12px; left: 50%; transform: translateX(-50%); z-index: 20;
  padding: 8px 14px; border-radius: 10px; background: var(--ink); color: #FFFFFF; font-size: 13px;
  box-shadow: 0 6px 20px rgba(0, 0, 0, .2);
}

@media (max-width: 900px) { :root { --list: 260px; } }
@media (max-width: 640px) { :root { --rail: 60px; --list: 200px; } .rail-item span { display: none; } }

/* Pages outside the cabinet: sign-in and download. */
.sheet-page { min-height: 100vh; display: grid; place-items: center; padding: 24px; }
.sheet {
  width: 100%; max-width: 420px; padding: 32px 32px 28px; border-radius: 20px;
  background: var(--card); box-shadow: 0 10px 40px rgba(20, 22, 26, .08); text-align: center;
}
.sheet .mark { display: inline-flex; align-items: center; gap: 10px; font-size: 20px; font-weight: 700; }
.sheet .mark img { width: 36px; height: 36px; }
.sheet h1 { margin: 22px 0 8px; font-size: 22px; letter-spacing: -.01em; }
.sheet p { margin: 0 0 12px; color: var(--muted); }
.sheet form { display: flex; flex-direction: column; gap: 10px; margin-top: 18px; text-align: left; }
.sheet input {
  height: 44px; padding: 0 12px; border: 1px solid var(--line); border-radius: 10px;
  font: inherit; color: var(--ink); outline: none;
}
.sheet input:focus { border-color: var(--ink); }
.sheet .btn { height: 44px; }
.sheet .error { min-height: 18px; margin: 0; color: var(--danger); font-size: 13px; }
.sheet .hint { margin-top: 14px; font-size: 12px; }
)QRX";

// Our mark: a speech bubble that is also a Q, green on the rail's dark ink.
const char* const kLogo = R"QRX(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">
<rect width="64" height="64" rx="16" fill="#2BDB7C"/>
<path fill="#23262B" fill-rule="evenodd" d="M31 13a18 18 0 1 0 10.2 32.8L49.5 51l-3.3-9.4A18 18 0 0 0 31 13zm0 8.5a9.5 9.5 0 1 1 0 19 9.5 9.5 0 0 1 0-19z"/>
<circle cx="31" cy="31" r="3.2" fill="#FFFFFF"/>
</svg>
)QRX";

// Edits text in place and swaps each occurrence, from left to right; a mark that does not occur
// leaves the text as it was. from must not be empty: an empty string is found at every position,
// so with a non-empty replacement the loop would not end. Neither view may point into text,
// because replace can move or overwrite the characters it refers to.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains the mark itself
  // cannot loop. Example with {{x}} replaced by "hi" in "a{{x}}b{{x}}": the first hit is at 1 and
  // gives "ahib{{x}}", the search resumes at 1 + 2 = 3, finds the second at 4 and gives "ahibhi",
  // then resumes at 6, the end, and stops. Resuming at the old length of the mark instead could
  // skip a hit when the replacement is shorter.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Escapes both kinds of quote as well as the ampersand and angle brackets, so the result fits
// element text and quoted attribute values alike; the cabinet page puts the operator's address in
// both. The input is read once and the output is never read back, so added ampersands are not
// escaped again. Text that already holds an entity is escaped once more and shows up literally, so
// pass raw text and call this once per value. It does not suit script content, where browsers do
// not decode entities.
std::string htmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The numeric form is used because the named entity for the apostrophe was not part of HTML
      // 4, while the number is understood everywhere.
      case '\'': out += "&#39;"; break;
      // Bytes of 0x80 and above land here unchanged, since none of the cases match them, so
      // multi-byte UTF-8 letters come through whole.
      default: out += c;
    }
  }
  return out;
}

std::string cabinetPage(std::string_view operatorEmail) {
  // Copied on each call, because replaceAll edits in place and the template has to keep its marks
  // for the next operator.
  std::string page = kCabinetPage;
  // The avatar letter: the address's first character when it is plain ASCII.
  std::string initial = "•";
  // The empty test must come first, as operatorEmail[0] may not be read on an empty view. The cast
  // matters where plain char is signed: the first byte of a Cyrillic letter, 0xD0, would then be
  // negative and pass as less than 0x80. The avatar would get one byte of a two-byte letter, which
  // is not valid UTF-8. With the cast such an address keeps the bullet.
  if (!operatorEmail.empty() && static_cast<unsigned char>(operatorEmail[0]) < 0x80) {
    char c = operatorEmail[0];
    // Raises a to z by arithmetic, so the result does not depend on the locale as toupper would:
    // 'm' is 109, and 109 - 97 + 65 = 77 is 'M'. Digits, signs and capitals stay as they are. The
    // sum is computed as int, hence the cast back to char. std::string(1, c) makes a string of one
    // character.
    initial = std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // The bridge goes in last: nothing inside it is a placeholder.
  replaceAll(page, "{{operator}}", htmlEscaped(operatorEmail));
  // Even a single character needs escaping, since the address may start with an ampersand or an
  // angle bracket.
  replaceAll(page, "{{initial}}", htmlEscaped(initial));
  // Goes in unescaped because it lands inside a script element: an escaped quote or angle bracket
  // would reach the script engine as literal entity text and break the syntax. For the same reason
  // the bridge must not contain the sequence that closes a script element, even within a string,
  // as the HTML parser would end the script there.
  replaceAll(page, "{{bridge}}", bridgeScript());
  return page;
}

// The view points at a string literal, which lives as long as the program, so callers may keep it
// without copying. This works because the stylesheet has no marks to fill; a value that varied per
// call would have to be returned as a std::string, as cabinetPage does.
std::string_view stylesheet() { return kStylesheet; }
// Also a view of a literal. In the drawing, fill-rule evenodd turns the inner circle of the dark
// path into a hole where the green shows; its centre is 31,31 (21.5 + 9.5 down), the same as the
// white dot's, so the two have to move together. The viewBox lets pages scale it: the cabinet uses
// 40 and 64 pixels, the .sheet pages 36.
std::string_view logoSvg() { return kLogo; }

}  // namespace devservice::assets
