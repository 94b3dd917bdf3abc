
(() => {
  'use strict';

  const handler = () => {
    const webkit = window.webkit;
    return webkit && webkit.messageHandlers && webkit.messageHandlers.quorix;
  };

  // One message to the client. In a plain browser there is no client; the console shows
  // what it would have heard.
  const post = (message) => {
    const target = handler();
    if (!target) {
      console.info('quorix:', JSON.stringify(message));
      return;
    }
    try {
      target.postMessage(message);
    } catch (error) {
      console.warn('quorix:', error);
    }
  };

  const asText = (value) => (typeof value === 'string' ? value : value == null ? '' : String(value));

  // One JSON call with the session cookie. Never throws: the result tells what happened,
  // with the service's own wording of a refusal.
  const api = async (method, path, body) => {
    const init = { method, credentials: 'same-origin', cache: 'no-store', headers: { Accept: 'application/json' } };
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(path, init);
    } catch (error) {
      return { ok: false, status: 0, json: null, message: 'Нет связи с сервером' };
    }
    let json = null;
    try {
      json = JSON.parse(await response.text());
    } catch (error) {
      json = null;
    }
    const detail = json && typeof json === 'object' ? json.detail : null;
    let message = '';
    if (!response.ok) {
      message = detail && typeof detail.message === 'string' && detail.message
        ? detail.message
        : `Сервис не ответил (ошибка ${response.status})`;
    }
    return { ok: response.ok, status: response.status, json, message };
  };

  // Where the service sends a browser whose session is over: "/login", or
  // "/login?reason=elsewhere" after a sign-in on another device.
  const loginPath = (json) => {
    const login = json && typeof json === 'object' ? json.login : null;
    return typeof login === 'string' && /^\/login(\?|$)/.test(login) ? login : '/login';
  };

  let leaving = false;
  const sessionEnded = (json) => {
    if (leaving) return;
    leaving = true;
    location.href = loginPath(json);
  };
  const isLeaving = () => leaving;

  const routeOf = (id) => '#/dialogs/' + encodeURIComponent(asText(id));

  const badge = (counts) => ({
    type: 'badge',
    unread: Math.max(0, Math.trunc(Number(counts && counts.unread) || 0)),
    inbox: Math.max(0, Math.trunc(Number(counts && counts.inbox) || 0)),
  });

  // What the client hears of one feed entry: for a visitor's message or a conversation
  // handed over, the alert, then the chime, then the counts after it.
  const alertsFor = (event) => {
    if (!event || (event.kind !== 'message' && event.kind !== 'handoff')) return [];
    const dialog = event.dialog || {};
    const visitor = asText(dialog.visitor) || 'Посетитель';
    const site = asText(dialog.site);
    const notify = {
      type: 'notify',
      id: asText(dialog.id),
      tab: asText(dialog.tab),
      visitor,
      site,
      title: site ? `${visitor} · ${site}` : visitor,
      body: asText(event.message && event.message.text),
      route: routeOf(dialog.id),
    };
    if (event.kind === 'handoff') {
      notify.reason = 'handoff';
      notify.title = `Вам передан диалог: ${visitor}`;
      notify.body = asText(event.note) || asText(event.visitor_text) || 'Коллега передал вам диалог';
    }
    return [notify, { type: 'sound' }, badge(event)];
  };

  const sendReply = (id, tab, text) =>
    api('POST', '/api/cabinet/reply', { dialog: asText(id), tab: asText(tab), text: asText(text) });

  // Called by the client: `answer` when the operator takes the conversation from the popup,
  // `reply` for the popup's quick reply. Every reply ends in exactly one actionResult.
  window.quorixNative = {
    async answer(id, tab, req) {
      const result = await api('POST', '/api/cabinet/answer', { dialog: asText(id), tab: asText(tab) });
      if (result.status === 401) sessionEnded(result.json);
      else if (result.ok) location.hash = routeOf(id);
      return result.ok;
    },
    async reply(id, tab, text, req) {
      let result;
      try {
        result = await sendReply(id, tab, text);
      } catch (error) {
        result = { ok: false, status: 0, json: null, message: 'Не удалось отправить ответ' };
      }
      const outcome = { type: 'actionResult', req: typeof req === 'string' ? req : 'reply', ok: result.ok };
      if (!result.ok) outcome.message = result.message || 'Не удалось отправить ответ';
      post(outcome);
      if (result.status === 401) sessionEnded(result.json);
      return result.ok;
    },
  };

  window.quorixBridge = Object.freeze({
    post, api, asText, loginPath, sessionEnded, isLeaving, routeOf, badge, alertsFor, sendReply,
    hasClient: () => Boolean(handler()),
  });
})();
