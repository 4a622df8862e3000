// The browser side of the desktop program's browser view: draws the snapshots the program sends into
// #corvane-window, keeping the elements (and the focus and the text being typed) by their data-handle, and sends
// the user's clicks, choices, typing and dialog answers back. The program decides everything: no click here
// changes a check box or follows a link by itself.
'use strict';

(function () {
  const windowArea = document.getElementById('corvane-window');
  const banner = document.getElementById('corvane-disconnected');
  const notShown = document.getElementById('corvane-not-shown');
  const minimizedBar = document.getElementById('corvane-minimized');
  const dialog = document.getElementById('corvane-dialog');
  const dialogLabel = document.getElementById('corvane-dialog-label');
  const dialogPath = document.getElementById('corvane-dialog-path');
  const dialogHint = document.getElementById('corvane-dialog-hint');
  const dialogTitles = {
    folder: 'Choose a folder',
    open: 'Choose a file to open',
    save: 'Choose where to save the file',
  };
  // Attributes a browser reads as an address.
  const addressAttributes = ['href', 'src', 'action', 'formaction', 'xlink:href', 'background', 'poster'];
  const droppedElements = 'script, iframe, frame, frameset, object, embed, base, meta, template, noscript';

  let socket = null;
  let retryDelay = 250;
  let openDialog = null;

  // The run's token comes in the address's fragment, which the browser sends to no server; the tab keeps it (a
  // reload or a reconnection needs it again) and the address bar loses it. It goes only into this page's own
  // socket, as its first message.
  const token = (() => {
    const given = /^#token=([0-9a-f]{64})$/.exec(location.hash);
    if (given) {
      sessionStorage.setItem('corvane-token', given[1]);
      history.replaceState(null, '', location.pathname + location.search);
      return given[1];
    }
    return sessionStorage.getItem('corvane-token');
  })();

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  // ---- Snapshots ----

  function isScriptAddress(value) {
    // Browsers ignore leading blanks and control characters, and tabs or new lines inside the scheme.
    const squeezed = value.replace(/[\u0000-\u0020]/g, '').toLowerCase();
    return squeezed.startsWith('javascript:') || squeezed.startsWith('vbscript:') ||
        squeezed.startsWith('data:text/html');
  }

  // The program already leaves no script in a snapshot; this is the second lock on the same door.
  function sanitize(root) {
    for (const element of Array.from(root.querySelectorAll(droppedElements))) element.remove();
    for (const element of Array.from(root.querySelectorAll('*'))) {
      for (const attribute of Array.from(element.attributes)) {
        const name = attribute.name.toLowerCase();
        if (name.startsWith('on') || name === 'srcdoc' || name === 'formaction' ||
            (addressAttributes.includes(name) && isScriptAddress(attribute.value))) {
          element.removeAttribute(attribute.name);
        }
      }
    }
  }

  // The skin's stylesheets, wherever the pages link them, live in this document's head once each. The program
  // writes the skin's relative addresses under "skin/", which this page's address turns into "/skin/".
  function applyStylesheets(parsed) {
    const wanted = new Set();
    for (const link of Array.from(parsed.querySelectorAll('link'))) {
      const rel = (link.getAttribute('rel') || '').toLowerCase().split(/\s+/);
      const href = link.getAttribute('href');
      link.remove();
      if (!rel.includes('stylesheet') || !href || isScriptAddress(href)) continue;
      wanted.add(href);
    }
    const present = new Map();
    for (const link of Array.from(document.head.querySelectorAll('link[data-skin]'))) {
      if (wanted.has(link.getAttribute('href'))) {
        present.set(link.getAttribute('href'), link);
      } else {
        link.remove();
      }
    }
    for (const href of wanted) {
      if (present.has(href)) continue;
      const link = document.createElement('link');
      link.rel = 'stylesheet';
      link.href = href;
      link.dataset.skin = '';
      document.head.appendChild(link);
    }
  }

  function handleOf(node) {
    return node.nodeType === Node.ELEMENT_NODE ? node.getAttribute('data-handle') : null;
  }

  function isTextField(element) {
    if (element.localName === 'textarea') return true;
    if (element.localName !== 'input') return false;
    const type = (element.getAttribute('type') || 'text').toLowerCase();
    return !['checkbox', 'radio', 'button', 'submit', 'reset', 'image', 'file', 'range', 'color'].includes(type);
  }

  function isBeingTyped(element) {
    return element === document.activeElement && isTextField(element);
  }

  function syncAttributes(target, source) {
    for (const attribute of Array.from(target.attributes)) {
      if (!source.hasAttribute(attribute.name)) target.removeAttribute(attribute.name);
    }
    for (const attribute of Array.from(source.attributes)) {
      if (target.getAttribute(attribute.name) !== attribute.value) {
        target.setAttribute(attribute.name, attribute.value);
      }
    }
  }

  // What the attributes say is the model's state; the live properties follow them.
  function syncState(element) {
    const tag = element.localName;
    if (tag === 'input') {
      const type = (element.getAttribute('type') || 'text').toLowerCase();
      if (type === 'checkbox' || type === 'radio') {
        element.checked = element.hasAttribute('checked');
      } else if (!isBeingTyped(element)) {
        const value = element.hasAttribute('data-datetime') ?
            browserDateTime(type, element.getAttribute('data-datetime')) : element.getAttribute('value') || '';
        if (element.value !== value) element.value = value;
      }
    } else if (tag === 'textarea') {
      if (!isBeingTyped(element) && element.value !== element.textContent) element.value = element.textContent;
    } else if (tag === 'select') {
      // The list's value attribute is the model's choice in decimal, -1 for none; a list that chose none shows
      // its caption.
      const chosen = element.getAttribute('value');
      const option = Array.from(element.options).find((entry) => entry.getAttribute('value') === chosen) ||
          element.querySelector('option[data-caption-option]');
      if (option) {
        option.selected = true;
      } else {
        element.selectedIndex = -1;
      }
    } else if (tag === 'progress') {
      const value = element.getAttribute('data-progress') || element.getAttribute('value');
      if (value !== null && !Number.isNaN(Number(value))) element.value = Number(value);
    }
  }

  // The model keeps "YYYY-MM-DDTHH:MM:SS"; a time field shows the time, a date field the date.
  function browserDateTime(type, value) {
    if (type === 'time') return value.slice(11, 19);
    if (type === 'date') return value.slice(0, 10);
    return value.slice(0, 19);
  }

  function modelDateTime(element) {
    const type = (element.getAttribute('type') || '').toLowerCase();
    const model = element.getAttribute('data-datetime') || '';
    const value = element.value;
    if (value === '') return '';
    const seconds = (time) => (time.length === 5 ? time + ':00' : time.slice(0, 8));
    if (type === 'time') {
      const today = new Date();
      const date = model.length >= 10 ? model.slice(0, 10) :
          [today.getFullYear(), today.getMonth() + 1, today.getDate()]
              .map((part, index) => String(part).padStart(index === 0 ? 4 : 2, '0')).join('-');
      return date + 'T' + seconds(value);
    }
    if (type === 'date') return value + 'T' + (model.length >= 19 ? model.slice(11, 19) : '00:00:00');
    return value.slice(0, 10) + 'T' + seconds(value.slice(11));
  }

  function fresh(source) {
    const element = document.importNode(source, true);
    syncState(element);
    for (const inner of Array.from(element.querySelectorAll('input, select, textarea, progress'))) syncState(inner);
    return element;
  }

  function morphElement(target, source) {
    syncAttributes(target, source);
    morphChildren(target, Array.from(source.childNodes));
    syncState(target);
  }

  function morphChildren(parent, sources) {
    const byHandle = new Map();
    for (const child of Array.from(parent.children)) {
      const handle = handleOf(child);
      if (handle !== null) byHandle.set(handle, child);
    }
    let cursor = parent.firstChild;
    for (const source of sources) {
      let node = null;
      if (source.nodeType === Node.ELEMENT_NODE) {
        const handle = handleOf(source);
        const match = handle !== null ? byHandle.get(handle) : undefined;
        if (match && match.localName === source.localName) {
          byHandle.delete(handle);
          morphElement(match, source);
          node = match;
        } else if (handle === null && cursor && cursor.nodeType === Node.ELEMENT_NODE &&
                   handleOf(cursor) === null && cursor.localName === source.localName) {
          morphElement(cursor, source);
          node = cursor;
        } else {
          node = fresh(source);
        }
      } else if (source.nodeType === Node.TEXT_NODE) {
        if (cursor && cursor.nodeType === Node.TEXT_NODE) {
          if (cursor.data !== source.data) cursor.data = source.data;
          node = cursor;
        } else {
          node = document.createTextNode(source.data);
        }
      } else {
        continue;
      }
      if (node === cursor) {
        cursor = cursor.nextSibling;
      } else {
        parent.insertBefore(node, cursor);
      }
    }
    while (cursor) {
      const next = cursor.nextSibling;
      cursor.remove();
      cursor = next;
    }
  }

  // The header shows the window's title only; the rest of the window's state is kept in data attributes, where
  // tests and styles read it.
  function showWindowState(state, shown) {
    document.getElementById('corvane-title').textContent = state.title || '';
    document.getElementById('corvane-minimized-title').textContent = state.title || 'Corvane';
    document.title = state.title ? state.title + ' \u2014 Corvane' : 'Corvane';
    const header = document.getElementById('corvane-header');
    header.dataset.windowState = state.minimized ? 'minimized' : shown ? 'restored' : 'hidden';
    header.dataset.minimized = String(Boolean(state.minimized));
    header.dataset.topMost = String(Boolean(state.topMost));
    header.dataset.frontOrder = String(state.frontOrder || 0);
    header.dataset.icon = state.iconModule + ':' + state.iconId;
  }

  // What the page model has that a browser's elements lack: a list's caption (which the HTML parser drops from a
  // list) is its first entry, one nobody can choose; an anchor without an address, which the pages use as an
  // action, takes the focus like a button (and Enter or Space press it, see the keys below).
  function completeControls(parsed) {
    for (const select of Array.from(parsed.querySelectorAll('select[data-caption]'))) {
      const caption = parsed.createElement('option');
      caption.textContent = select.getAttribute('data-caption');
      caption.setAttribute('value', '');
      caption.setAttribute('disabled', '');
      caption.setAttribute('data-caption-option', '');
      select.insertBefore(caption, select.firstChild);
    }
    for (const anchor of Array.from(parsed.querySelectorAll('a[data-handle]:not([href])'))) {
      anchor.setAttribute('role', 'button');
      if (anchor.hasAttribute('tabindex')) continue;
      anchor.setAttribute('tabindex', anchor.hasAttribute('disabled') ? '-1' : '0');
    }
  }

  function applySnapshot(message) {
    showWindowState(message.window || {}, message.shown);
    document.body.dataset.shown = String(Boolean(message.shown));
    // A minimized window is a bar with its title and Restore, as a task bar shows it.
    const minimized = Boolean(message.window && message.window.minimized);
    minimizedBar.hidden = !minimized;
    notShown.hidden = Boolean(message.shown) || minimized;
    if (!message.shown) {
      morphChildren(windowArea, []);
    } else {
      const parsed = new DOMParser().parseFromString(message.html, 'text/html');
      sanitize(parsed);
      applyStylesheets(parsed);
      completeControls(parsed);
      // The pages' html, head and body come as div elements (data-tag), so the whole window is the body here.
      morphChildren(windowArea, Array.from(parsed.body.childNodes));
    }
    document.body.dataset.version = String(message.version);
  }

  // ---- Actions ----

  const clickable = 'button, a, input, select, textarea, option, label, tr, li, summary, [feature-button], [role="button"]';

  function inWindow(element) {
    return element && windowArea.contains(element) && element !== windowArea;
  }

  function isMenuItem(element) {
    return element.localName === 'li' && element.parentElement !== null &&
        (element.parentElement.localName === 'menu' ||
         Array.from(element.parentElement.classList).some((name) => name === 'menu' || name.endsWith('-menu')));
  }

  windowArea.addEventListener('click', (event) => {
    if (!(event.target instanceof Element)) return;
    const handled = event.target.closest('[data-handle]');
    if (!inWindow(handled)) return;
    let element = event.target.closest(clickable);
    if (!inWindow(element) || !element.hasAttribute('data-handle')) element = handled;
    // Lists and text fields are changed in place and reported on change.
    if (element.localName === 'select' || element.localName === 'option' || isTextField(element)) return;
    // The program decides whether a box is ticked or a link followed.
    event.preventDefault();
    if (element.localName === 'label') {
      element = element.control;
      if (!inWindow(element) || !element.hasAttribute('data-handle')) return;
    }
    sendClick(element);
  });

  function sendClick(element) {
    send({
      type: 'action',
      kind: isMenuItem(element) ? 'menu' : 'click',
      handle: Number(element.getAttribute('data-handle')),
      value: '',
    });
  }

  windowArea.addEventListener('change', (event) => {
    const element = event.target;
    if (!(element instanceof Element) || !inWindow(element) || !element.hasAttribute('data-handle')) return;
    const handle = Number(element.getAttribute('data-handle'));
    if (element.localName === 'select') {
      send({type: 'action', kind: 'select', handle: handle, value: element.value});
    } else if (element.localName === 'input' && element.hasAttribute('data-datetime')) {
      send({type: 'action', kind: 'datetime', handle: handle, value: modelDateTime(element)});
    } else if (isTextField(element)) {
      sendText(element, handle);
    }
  });

  // Typed text reaches the program as it is typed (a pause of a few tens of milliseconds sends it), so what the
  // page enables by the text follows the typing; leaving the field or Enter sends what is not sent yet.
  const typingPause = 40;
  const typing = new Map();
  const sentText = new Map();

  // What the model holds of a text field, as the latest snapshot drew it.
  function modelText(element) {
    return element.localName === 'textarea' ? element.textContent : element.getAttribute('value') || '';
  }

  function sendText(element, handle) {
    clearTimeout(typing.get(handle));
    typing.delete(handle);
    // Nothing new only while the model still holds what was sent: a field the program emptied or filled since is
    // sent again, even with the text sent last.
    if (sentText.get(handle) === element.value && modelText(element) === element.value) return;
    sentText.set(handle, element.value);
    send({type: 'action', kind: 'input', handle: handle, value: element.value});
  }

  windowArea.addEventListener('input', (event) => {
    const element = event.target;
    if (!(element instanceof Element) || !inWindow(element) || !element.hasAttribute('data-handle') ||
        !isTextField(element) || element.hasAttribute('data-datetime')) return;
    const handle = Number(element.getAttribute('data-handle'));
    clearTimeout(typing.get(handle));
    typing.set(handle, setTimeout(() => sendText(element, handle), typingPause));
  });

  // A field left without a change shows the model's text again.
  windowArea.addEventListener('focusout', (event) => {
    const element = event.target;
    if (element instanceof Element && isTextField(element)) setTimeout(() => syncState(element), 0);
  });

  // Enter does in a text field what leaving it does: the text goes to the program. Enter or Space on an anchor
  // without an address presses it, as a click does (the program decides what it does).
  windowArea.addEventListener('keydown', (event) => {
    const element = event.target;
    if (!(element instanceof Element) || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'Enter' && isTextField(element)) {
      event.preventDefault();
      element.dispatchEvent(new Event('change', {bubbles: true}));
    } else if ((event.key === 'Enter' || event.key === ' ') && element.localName === 'a' &&
               !element.hasAttribute('href') && inWindow(element) && element.hasAttribute('data-handle')) {
      event.preventDefault();
      if (!event.repeat && !element.hasAttribute('disabled')) sendClick(element);
    }
  });

  document.getElementById('corvane-close').addEventListener('click', () => {
    send({type: 'window', command: 'close'});
  });
  document.getElementById('corvane-restore').addEventListener('click', () => {
    send({type: 'window', command: 'restore'});
  });

  // ---- Dialogs ----

  function showDialog(message) {
    openDialog = message.id;
    dialogLabel.textContent = dialogTitles[message.kind] || 'Choose a path';
    dialogPath.value = message.proposed || '';
    dialogHint.hidden = true;
    dialog.dataset.kind = message.kind;
    dialog.hidden = false;
    dialogPath.focus();
  }

  function hideDialog() {
    openDialog = null;
    dialog.hidden = true;
  }

  function answerDialog(path) {
    if (openDialog === null) return;
    if (path !== null && !path.startsWith('/')) {
      dialogHint.hidden = false;
      return;
    }
    send({type: 'dialog', id: openDialog, path: path});
    hideDialog();
  }

  document.getElementById('corvane-dialog-ok').addEventListener('click', () => {
    const path = dialogPath.value.trim();
    answerDialog(path === '' ? null : path);
  });
  document.getElementById('corvane-dialog-cancel').addEventListener('click', () => answerDialog(null));
  dialogPath.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') document.getElementById('corvane-dialog-ok').click();
    if (event.key === 'Escape') answerDialog(null);
  });

  // ---- Connection ----

  function onMessage(event) {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch (error) {
      return;
    }
    if (message.type === 'snapshot') {
      applySnapshot(message);
    } else if (message.type === 'dialog') {
      showDialog(message);
    } else if (message.type === 'dialog-closed') {
      if (openDialog === message.id) hideDialog();
    }
  }

  function connect() {
    socket = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/socket');
    socket.addEventListener('open', () => {
      socket.send(JSON.stringify({type: 'hello', token: token}));
      banner.hidden = true;
      retryDelay = 250;
    });
    socket.addEventListener('message', onMessage);
    socket.addEventListener('close', () => {
      banner.hidden = false;
      // The program cancels a dialog whose browser went away.
      hideDialog();
      setTimeout(connect, retryDelay);
      retryDelay = Math.min(retryDelay * 2, 5000);
    });
  }

  if (token) {
    connect();
  } else {
    banner.textContent = 'Open the address the desktop program printed: this one carries no key to the program.';
  }
})();
