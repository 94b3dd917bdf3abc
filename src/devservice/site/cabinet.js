(() => {
  'use strict';

  const bridge = window.quorixBridge;
  const $ = (id) => document.getElementById(id);
  const ui = {
    rail: $('rail'), railCount: $('railCount'), queueCount: $('queueCount'), list: $('dialogs'),
    listEmpty: $('listEmpty'), online: document.querySelector('.online'),
    paneEmpty: $('paneEmpty'), paneMissing: $('paneMissing'), conv: $('conv'),
    convAvatar: $('convAvatar'), convVisitor: $('convVisitor'), convSite: $('convSite'),
    convTag: $('convTag'), take: $('take'), messages: $('messages'), composer: $('composer'),
    replyText: $('replyText'), send: $('send'), replyError: $('replyError'), logout: $('logout'),
    demo: $('demo'), demoToggle: $('demoToggle'), toast: $('toast'),
  };
  const operator = document.body.dataset.operator || '';

  const state = {
    dialogs: new Map(),   // id → summary
    threads: new Map(),   // id → messages, for conversations opened once
    missing: new Set(),   // ids the service does not know
    last: 0,              // the newest feed entry seen
    clock: { service: 0, local: Date.now() },
    open: null,           // the conversation of the hash route
    filter: 'all',
    counts: null,
    timer: 0,
    polling: false,
    loaded: false,        // the state came once; only then is the feed read
  };

  // The rail's width in CSS pixels; the client lines its own dark strip up with it. Sent on
  // every resize, also when unchanged: the client's zoom fires one and scales the width.
  const postRail = () => bridge.post({ type: 'rail', width: Math.round(ui.rail.getBoundingClientRect().width) });

  // Shows the counts; posts them when asked to and they changed (or always, with force).
  const showCounts = (counts, post, force) => {
    const message = bridge.badge(counts);
    const changed = !state.counts || state.counts.unread !== message.unread || state.counts.inbox !== message.inbox;
    state.counts = { unread: message.unread, inbox: message.inbox };
    if (post && (changed || force)) bridge.post(message);
    ui.railCount.hidden = message.unread < 1;
    ui.railCount.textContent = message.unread > 99 ? '99+' : String(message.unread);
    ui.queueCount.hidden = message.inbox < 1;
    ui.queueCount.textContent = String(message.inbox);
  };

  // Times come on the service's clock; shown on this machine's.
  const syncClock = (now) => {
    if (typeof now === 'number') state.clock = { service: now, local: Date.now() };
  };
  const wallTime = (at) => new Date(state.clock.local - (state.clock.service - at) * 1000);
  const timeLabel = (at) => {
    const when = wallTime(at);
    const today = new Date();
    if (when.toDateString() === today.toDateString())
      return when.toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
    return when.toLocaleDateString('ru-RU', { day: 'numeric', month: 'short' });
  };

  const el = (tag, className, text) => {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  };
  const hue = (text) => {
    let h = 0;
    for (const ch of text) h = (h * 31 + ch.codePointAt(0)) % 360;
    return h;
  };
  const paintAvatar = (node, name) => {
    const letter = Array.from(name.trim())[0] || '?';
    node.textContent = letter.toUpperCase();
    node.style.background = `hsl(${hue(name)}, 45%, 48%)`;
  };
  const tagOf = (d) => (d.handoff && d.tab === 'mine' ? ['handoff', 'Передан вам'] : d.tab === 'queue' ? ['queue', 'Очередь'] : ['mine', 'Мой']);

  // One conversation's row, inside the link the keyboard and a screen reader stay on.
  const fillItem = (item, d) => {
    item.classList.toggle('active', d.id === state.open);
    item.classList.toggle('unread', d.unread > 0);
    let link = item.firstElementChild;
    if (!link) {
      link = el('a');
      link.href = bridge.routeOf(d.id);
      item.append(link);
    }
    const avatar = el('div', 'avatar');
    paintAvatar(avatar, d.visitor);
    const text = el('div');
    const top = el('div', 'line');
    top.append(el('span', 'name', d.visitor), el('span', 'time', timeLabel(d.updated)));
    const middle = el('div', 'line');
    const [tagClass, tagText] = tagOf(d);
    middle.append(el('span', 'site', d.site), el('span', `tag ${tagClass}`, tagText));
    const bottom = el('div', 'line');
    const prefix = d.preview_from === 'operator' ? 'Вы: ' : '';
    bottom.append(el('span', 'preview', prefix + (d.preview || '')));
    if (d.unread > 0) bottom.append(el('span', 'count', d.unread > 99 ? '99+' : String(d.unread)));
    text.append(top, middle, bottom);
    // Read as one sentence, not as the lines and the avatar's letter drawn for the eye.
    avatar.setAttribute('aria-hidden', 'true');
    let said = `${d.visitor}, ${d.site}, ${tagText}: ${prefix}${d.preview || ''}`;
    if (d.unread > 0) said += `, непрочитанных: ${d.unread}`;
    link.setAttribute('aria-label', `${said}, ${timeLabel(d.updated)}`);
    link.replaceChildren(avatar, text);
  };

  // The list is updated in place at every poll, and only where it changed: the keyboard and a
  // screen reader stay on the conversation they were on.
  const renderList = () => {
    const shown = [...state.dialogs.values()]
      .filter((d) => state.filter === 'all' || d.tab === state.filter)
      .sort((a, b) => b.updated - a.updated || Number(b.id) - Number(a.id));
    const focusedId = ui.list.contains(document.activeElement) ? document.activeElement.closest('li')?.dataset.id : null;
    const rows = new Map([...ui.list.children].map((item) => [item.dataset.id, item]));
    shown.forEach((d, index) => {
      const look = JSON.stringify([d.visitor, timeLabel(d.updated), d.site, tagOf(d), d.preview_from, d.preview, d.unread,
        d.id === state.open]);
      let item = rows.get(d.id);
      rows.delete(d.id);
      if (!item) {
        item = el('li', 'dialog');
        item.dataset.id = d.id;
      }
      if (item.dataset.look !== look) {
        fillItem(item, d);
        item.dataset.look = look;
      }
      const here = ui.list.children[index];
      if (here !== item) ui.list.insertBefore(item, here || null);
    });
    for (const gone of rows.values()) gone.remove();
    ui.listEmpty.hidden = shown.length > 0;
    // A row that moved lost the focus on the way.
    if (focusedId && !ui.list.contains(document.activeElement)) {
      const again = [...ui.list.children].find((item) => item.dataset.id === focusedId);
      if (again) again.querySelector('a').focus();
    }
  };

  const bubble = (m) => {
    const node = el('div', `msg ${m.from}`, m.text);
    node.dataset.id = m.id;
    node.append(el('time', '', timeLabel(m.at)));
    return node;
  };

  const renderPane = () => {
    const d = state.open ? state.dialogs.get(state.open) : null;
    ui.paneEmpty.hidden = Boolean(state.open);
    ui.paneMissing.hidden = !state.open || Boolean(d) || !state.missing.has(state.open);
    ui.conv.hidden = !d;
    if (!d) return;
    paintAvatar(ui.convAvatar, d.visitor);
    ui.convVisitor.textContent = d.visitor;
    ui.convSite.textContent = d.site;
    const [tagClass, tagText] = tagOf(d);
    ui.convTag.className = `tag ${tagClass}`;
    ui.convTag.textContent = tagText;
    ui.take.hidden = d.tab !== 'queue';
    const thread = state.threads.get(d.id) || [];
    const atBottom = ui.messages.scrollHeight - ui.messages.scrollTop - ui.messages.clientHeight < 40;
    // The messages are a live region: only what is new goes in, so only that is read out.
    const shownIds = [...ui.messages.children].map((node) => node.dataset.id);
    const continues = ui.messages.dataset.dialog === d.id && shownIds.length <= thread.length &&
      shownIds.every((id, i) => id === String(thread[i].id));
    if (!continues) ui.messages.replaceChildren();
    ui.messages.append(...thread.slice(continues ? shownIds.length : 0).map(bubble));
    if (atBottom || ui.messages.dataset.dialog !== d.id) ui.messages.scrollTop = ui.messages.scrollHeight;
    ui.messages.dataset.dialog = d.id;
  };

  const render = () => {
    renderList();
    renderPane();
  };

  // The operator is looking at the page, so what arrives in the open conversation is read.
  const attentive = () => document.visibilityState === 'visible' && document.hasFocus();

  const markRead = async (id) => {
    const d = state.dialogs.get(id);
    if (!d || d.unread < 1) return;
    const result = await bridge.api('POST', '/api/cabinet/read', { dialog: id });
    if (result.status === 401) bridge.sessionEnded(result.json);
  };

  const remember = (summary) => {
    if (!summary || summary.id == null) return null;
    const d = { ...summary, id: String(summary.id) };
    state.dialogs.set(d.id, d);
    state.missing.delete(d.id);
    return d;
  };

  const loadThread = async (id) => {
    const result = await bridge.api('GET', `/api/cabinet/dialogs/${encodeURIComponent(id)}`);
    if (result.status === 401) return bridge.sessionEnded(result.json);
    if (result.status === 404) {
      state.missing.add(id);
      state.dialogs.delete(id);
    } else if (result.ok && result.json && result.json.dialog) {
      syncClock(result.json.now);
      const d = remember(result.json.dialog);
      state.threads.set(d.id, result.json.dialog.messages || []);
    }
    render();
    if (state.open === id) markRead(id);
  };

  const route = () => {
    const match = /^#\/dialogs\/([^/?#]+)/.exec(location.hash);
    let id = null;
    if (match) {
      try { id = decodeURIComponent(match[1]); } catch (error) { id = null; }
    }
    const changed = id !== state.open;
    state.open = id;
    ui.replyError.hidden = true;
    render();
    if (id && (changed || !state.threads.has(id))) {
      loadThread(id);
      if (changed) ui.replyText.focus({ preventScroll: true });
    }
  };

  // One feed entry: keep the list current and tell the client what it needs to hear.
  const apply = (event) => {
    if (!event || typeof event.seq !== 'number' || event.seq <= state.last) return;
    state.last = event.seq;
    const d = remember(event.dialog);
    if (!d) return;
    const thread = state.threads.get(d.id);
    if (thread && event.message && !thread.some((m) => m.id === event.message.id)) thread.push(event.message);
    // An alert carries its own badge; other changes post one only when the counts moved.
    const alerts = bridge.alertsFor(event);
    alerts.forEach((message) => bridge.post(message));
    showCounts(event, alerts.length === 0, false);
    if (d.id === state.open && d.unread > 0 && attentive()) markRead(d.id);
  };

  const loadState = async () => {
    const result = await bridge.api('GET', '/api/cabinet/state');
    if (result.status === 401) {
      bridge.sessionEnded(result.json);
      return false;
    }
    if (!result.ok || !result.json) return false;
    syncClock(result.json.now);
    state.dialogs.clear();
    for (const summary of result.json.dialogs || []) remember(summary);
    state.last = Number(result.json.last) || 0;
    state.loaded = true;
    showCounts(result.json, true, true);
    render();
    return true;
  };

  const setOnline = (online) => {
    ui.toast.hidden = online;
    ui.online.classList.toggle('off', !online);
  };

  // Every second, what happened since the newest entry seen. A refusal for the session
  // sends the page to the sign-in page the service names.
  const poll = async () => {
    if (state.polling || bridge.isLeaving()) return;
    state.polling = true;
    clearTimeout(state.timer);
    if (!state.loaded) {
      // Without a first state every entry since the service started would alert again.
      const loaded = await loadState();
      state.polling = false;
      setOnline(loaded || bridge.isLeaving());
      if (loaded) route();
      state.timer = setTimeout(poll, 1000);
      return;
    }
    const result = await bridge.api('GET', `/api/cabinet/events?after=${state.last}`);
    state.polling = false;
    if (result.status === 401) return bridge.sessionEnded(result.json);
    if (result.ok && result.json) {
      setOnline(true);
      syncClock(result.json.now);
      if (result.json.reset) await loadState();
      else (result.json.events || []).forEach(apply);
      render();
    } else {
      setOnline(false);
    }
    state.timer = setTimeout(poll, 1000);
  };

  const sendFromComposer = async () => {
    const id = state.open;
    const d = id && state.dialogs.get(id);
    const text = ui.replyText.value.trim();
    if (!d || !text || ui.send.disabled) return;
    ui.send.disabled = true;
    ui.replyError.hidden = true;
    const result = await bridge.sendReply(d.id, d.tab, text);
    ui.send.disabled = false;
    if (result.status === 401) return bridge.sessionEnded(result.json);
    if (result.ok) {
      if (state.open === id) ui.replyText.value = '';
      poll();
    } else {
      ui.replyError.textContent = result.message;
      ui.replyError.hidden = false;
    }
  };

  ui.composer.addEventListener('submit', (event) => {
    event.preventDefault();
    sendFromComposer();
  });
  ui.replyText.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.isComposing) {
      event.preventDefault();
      sendFromComposer();
    }
  });
  ui.take.addEventListener('click', async () => {
    const d = state.open && state.dialogs.get(state.open);
    if (!d) return;
    ui.take.disabled = true;
    await window.quorixNative.answer(d.id, d.tab, 'answer');
    ui.take.disabled = false;
    poll();
  });
  document.querySelectorAll('.filters button').forEach((button) => {
    button.addEventListener('click', () => {
      state.filter = button.dataset.filter;
      document.querySelectorAll('.filters button').forEach((b) => b.classList.toggle('on', b === button));
      renderList();
    });
  });

  ui.logout.addEventListener('click', async () => {
    ui.logout.disabled = true;
    clearTimeout(state.timer);
    await bridge.api('POST', '/api/auth/logout', {});
    bridge.post({ type: 'logout' });
    // The client closes the cabinet itself; a browser goes to the sign-in page.
    if (!bridge.hasClient()) location.href = '/login';
  });

  // The demo panel: the service's control endpoints, for a person at the keyboard.
  const note = (text, bad) => {
    const line = $('demoNote');
    line.textContent = text;
    line.classList.toggle('bad', Boolean(bad));
  };
  const control = async (path, body, done) => {
    const result = await bridge.api('POST', path, body);
    if (result.ok) note(done(result.json || {}));
    else note(result.message, true);
    poll();
  };
  const showDemo = (shown) => {
    ui.demo.hidden = !shown;
    ui.demoToggle.setAttribute('aria-expanded', String(shown));
  };
  ui.demoToggle.addEventListener('click', () => showDemo(ui.demo.hidden));
  $('demoClose').addEventListener('click', () => showDemo(false));
  $('demoWrite').addEventListener('click', () => {
    const body = { text: $('demoText').value };
    const visitor = $('demoVisitor').value.trim();
    if (visitor) body.visitor = visitor;
    if ($('demoSame').checked && state.open && state.dialogs.has(state.open)) body.dialog = state.open;
    control('/dev/visitor/message', body, (r) => `Посетитель написал в диалог №${r.dialog}`);
  });
  $('demoHandoff').addEventListener('click', () =>
    control('/dev/visitor/handoff', {}, (r) => `Вам передан диалог №${r.dialog}`));
  $('demoFail').addEventListener('click', () =>
    control('/dev/replies/fail', { times: 1 }, () => 'Следующий ответ вернётся с ошибкой'));
  $('demoElsewhere').addEventListener('click', () =>
    control('/dev/revoke', { email: operator, reason: 'elsewhere' }, () => 'Сессия завершена: вход на другом устройстве'));
  $('demoExpire').addEventListener('click', () =>
    control('/dev/revoke', { email: operator, reason: 'expired' }, () => 'Сессия завершена'));

  window.addEventListener('resize', postRail);
  window.addEventListener('hashchange', route);
  window.addEventListener('focus', () => {
    if (state.open) markRead(state.open);
  });

  postRail();
  poll();
})();
