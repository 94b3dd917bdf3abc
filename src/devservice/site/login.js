(() => {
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
