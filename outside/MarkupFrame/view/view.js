// The browser side of the desktop program's browser view: draws the snapshots the program sends into
// #corvane-window, keeping the elements (and the focus and the text being typed) by their data-handle, and sends
// the user's clicks, choices, typing and dialog answers back. The program decides everything: no click here
// changes a check box or follows a link by itself. It stays one script because its parts (the drawing, the
// events, the dialog, the connection) share the socket and the drawn window's state inside one closure.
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
  // The table scroll bar the pointer is dragging, whose value snapshots leave alone meanwhile.
  let draggedScrollBar = null;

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
      sendRaw(JSON.stringify(message));
  }

  function sendRaw(text) {
      if (socket && socket.readyState === WebSocket.OPEN) socket.send(text);
  }

  // What one message may carry: the bound of a socket that has not shown its token until the program says what a
  // proved one may send. A larger message would close the socket and lose what it carried.
  let messageLimit = 64 * 1024;
  const encoder = new TextEncoder();

  // A word under the window for what a field did not take, so that nothing typed is lost unseen.
  const fieldNote = document.getElementById('corvane-field-note');
  let fieldNoteTimer = null;
  function tellOfField(text) {
      fieldNote.textContent = text;
      fieldNote.hidden = false;
      clearTimeout(fieldNoteTimer);
      fieldNoteTimer = setTimeout(() => {
          fieldNote.hidden = true;
      }, 10000);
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
      } else if (element === draggedScrollBar) {
        // The user's hand is on it; the model follows the bar, not the other way round.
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
    // An entry the model hides is not offered: left out of the list, since browsers' own list pop-ups (a native
    // one, or the list's options as scripts and assistive tools read them) may still offer a hidden option.
    for (const option of Array.from(parsed.querySelectorAll('select option[hidden], select optgroup[hidden]'))) {
      option.remove();
    }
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
      addTableScrollBars(parsed);
      // The pages' html, head and body come as div elements (data-tag), so the whole window is the body here.
      morphChildren(windowArea, Array.from(parsed.body.childNodes));
    }
    document.body.dataset.version = String(message.version);
    fitTableScrollBars();
    followOpenBox();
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
    if (event.target.closest('.corvane-table-scroll, .corvane-table-count')) {
      onTableScrollBarClick(event);
      return;
    }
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
    const message = JSON.stringify({type: 'action', kind: 'input', handle: handle, value: element.value});
    const bytes = encoder.encode(message).length;
    if (bytes > messageLimit) {
        // None of it could reach the program: the field shows again what did, and says why.
        element.value = sentText.has(handle) ? sentText.get(handle) : modelText(element);
        tellOfField(
            `This text is too long to pass on: ${Math.ceil(bytes / 1024)} KiB where at most ` +
            `${Math.floor(messageLimit / 1024)} KiB can go. It was not taken; shorten it and try again.`);
        return;
    }
    sentText.set(handle, element.value);
    sendRaw(message);
  }

  // A field's limit (maxlength, which the program sets from what the service takes) is kept by refusing, with a
  // word, what would pass it; a browser alone would cut a paste at the limit and say nothing.
  windowArea.addEventListener('beforeinput', (event) => {
      const element = event.target;
      if (!(element instanceof Element) || !isTextField(element) || isDigitBox(element)) return;
      const limit = Number(element.getAttribute('maxlength'));
      if (!(limit > 0) || !event.inputType.startsWith('insert') || event.inputType === 'insertCompositionText') return;
      const lineBreak = event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph';
      const inserted = lineBreak ?
          '\n' :
          (event.data !== null ? event.data : (event.dataTransfer ? event.dataTransfer.getData('text/plain') : ''));
      const start = element.selectionStart !== null ? element.selectionStart : element.value.length;
      const end = element.selectionEnd !== null ? element.selectionEnd : start;
      if (element.value.length - (end - start) + inserted.length <= limit) return;
      event.preventDefault();
      tellOfField(`At most ${limit} characters fit in this field: what was typed or pasted was not taken.`);
  });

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

  // ---- Tables ----

  // A table shows a window of its data: its data rows are filled by the program from a data position. The model
  // writes where the window stands (data-offset), how much data there is (data-total) and how many data rows the
  // table has (data-rows); scrolling asks the model to move the window ("scroll" with the new position), as a
  // wheel, Page Down or a scroll bar moves it in the desktop's own window. The browser never moves rows itself.
  const wheelRows = 3;
  // Where each table was asked to go and not yet shown there: the next step starts from it, so quick wheel turns
  // add up instead of repeating the position the last snapshot drew.
  const wantedOffsets = new Map();

  function tableWindow(table) {
    const number = (name) => {
      const value = Number(table.getAttribute(name));
      return Number.isSafeInteger(value) && value >= 0 ? value : 0;
    };
    const total = number('data-total');
    const rows = number('data-rows');
    return {offset: number('data-offset'), total: total, rows: rows, last: Math.max(0, total - rows)};
  }

  function scrollsTable(table) {
    if (!table || table.localName !== 'table' || !table.hasAttribute('data-handle')) return false;
    const shown = tableWindow(table);
    return shown.rows > 0 && shown.total > shown.rows;
  }

  function rowsText(shown) {
    const first = Math.min(shown.offset + 1, shown.total);
    const last = Math.min(shown.offset + shown.rows, shown.total);
    return 'Rows ' + first + '\u2013' + last + ' of ' + shown.total;
  }

  // After each scrollable table: its scroll bar (up, the bar, down) and the count of what it holds, neither
  // handled by the model (they are the view's own, matched by position from one snapshot to the next).
  function addTableScrollBars(parsed) {
    for (const table of Array.from(parsed.querySelectorAll('table[data-handle]'))) {
      if (!scrollsTable(table)) continue;
      const shown = tableWindow(table);
      table.setAttribute('data-scrolls', '');
      if (!table.hasAttribute('tabindex')) table.setAttribute('tabindex', '0');
      const handle = table.getAttribute('data-handle');
      const bar = parsed.createElement('div');
      bar.className = 'corvane-table-scroll';
      bar.setAttribute('data-for', handle);
      const button = (direction, label, text) => {
        const element = parsed.createElement('button');
        element.setAttribute('type', 'button');
        element.setAttribute('tabindex', '-1');
        element.setAttribute('data-scroll', direction);
        element.setAttribute('aria-label', label);
        element.textContent = text;
        return element;
      };
      const range = parsed.createElement('input');
      range.setAttribute('type', 'range');
      range.setAttribute('min', '0');
      range.setAttribute('max', String(shown.last));
      range.setAttribute('step', '1');
      range.setAttribute('value', String(Math.min(shown.offset, shown.last)));
      range.setAttribute('aria-label', rowsText(shown));
      bar.append(button('up', 'Scroll up', '\u25b2'), range, button('down', 'Scroll down', '\u25bc'));
      const count = parsed.createElement('div');
      count.className = 'corvane-table-count';
      count.setAttribute('data-for', handle);
      count.textContent = rowsText(shown);
      table.after(bar, count);
    }
  }

  // The bar runs the table's height, beside it (its size is the table's, known only once drawn).
  function fitTableScrollBars() {
    for (const bar of Array.from(windowArea.querySelectorAll('.corvane-table-scroll'))) {
      const table = bar.previousElementSibling;
      if (!table || table.localName !== 'table') continue;
      bar.style.height = table.offsetHeight + 'px';
    }
    for (const [handle, wanted] of Array.from(wantedOffsets)) {
      const table = tableOfHandle(handle);
      if (!table || tableWindow(table).offset === wanted.offset || Date.now() - wanted.at > 1000) {
        wantedOffsets.delete(handle);
      }
    }
  }

  function tableOfHandle(handle) {
    const found = windowArea.querySelector('table[data-handle="' + handle + '"]');
    return found && scrollsTable(found) ? found : null;
  }

  // Moves the table's window to the position (kept within the data), through the program; false when it is there.
  function scrollTableTo(table, offset) {
    const shown = tableWindow(table);
    const handle = table.getAttribute('data-handle');
    const target = Math.max(0, Math.min(shown.last, Math.round(offset)));
    const from = wantedOffsets.has(handle) ? wantedOffsets.get(handle).offset : shown.offset;
    if (target === from) return false;
    wantedOffsets.set(handle, {offset: target, at: Date.now()});
    send({type: 'action', kind: 'scroll', handle: Number(handle), value: String(target)});
    return true;
  }

  function scrollTableBy(table, rows) {
    const handle = table.getAttribute('data-handle');
    const from = wantedOffsets.has(handle) ? wantedOffsets.get(handle).offset : tableWindow(table).offset;
    return scrollTableTo(table, from + rows);
  }

  function onTableScrollBarClick(event) {
    event.preventDefault();
    const button = event.target.closest('button[data-scroll]');
    const holder = event.target.closest('[data-for]');
    const table = holder && tableOfHandle(holder.getAttribute('data-for'));
    if (!button || !table) return;
    scrollTableBy(table, button.getAttribute('data-scroll') === 'up' ? -1 : 1);
  }

  function barTable(element) {
    if (!(element instanceof Element) || element.localName !== 'input') return null;
    const bar = element.closest('.corvane-table-scroll');
    return bar ? tableOfHandle(bar.getAttribute('data-for')) : null;
  }

  windowArea.addEventListener('input', (event) => {
    const table = barTable(event.target);
    if (table) scrollTableTo(table, Number(event.target.value));
  });
  windowArea.addEventListener('pointerdown', (event) => {
    if (barTable(event.target)) draggedScrollBar = event.target;
  });
  document.addEventListener('pointerup', () => {
    const bar = draggedScrollBar;
    draggedScrollBar = null;
    if (bar && bar.isConnected) syncState(bar);
  });

  // The wheel over a table that holds more than it shows moves its window, a few rows a notch; at either end the
  // page scrolls as usual.
  windowArea.addEventListener('wheel', (event) => {
    if (!(event.target instanceof Element) || event.ctrlKey || event.deltaY === 0) return;
    const holder = event.target.closest('table[data-scrolls], .corvane-table-scroll');
    const table = holder && (holder.localName === 'table' ? holder : tableOfHandle(holder.getAttribute('data-for')));
    if (!table || !scrollsTable(table)) return;
    const notches = event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? tableWindow(table).rows :
        event.deltaMode === WheelEvent.DOM_DELTA_LINE ? Math.round(event.deltaY) || Math.sign(event.deltaY) :
        Math.sign(event.deltaY) * wheelRows;
    const rows = event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? Math.sign(event.deltaY) * notches : notches;
    if (scrollTableBy(table, rows)) event.preventDefault();
  }, {passive: false});

  // Keys on a scrollable table (focused, or a row of it; not a list or text field inside it, which keep their own
  // keys): arrows move one row, Page Up and Page Down a table's height, Home and End to either end.
  function tableScrollKey(event) {
    const element = event.target;
    if (!(element instanceof Element) || event.altKey || event.ctrlKey || event.metaKey) return false;
    if (element.closest('select, textarea, .corvane-table-scroll') || isTextField(element)) return false;
    const table = element.closest('table[data-scrolls]');
    if (!table || !scrollsTable(table)) return false;
    const shown = tableWindow(table);
    const page = Math.max(1, shown.rows - 1);
    const moves = {
      ArrowDown: () => scrollTableBy(table, 1),
      ArrowUp: () => scrollTableBy(table, -1),
      PageDown: () => scrollTableBy(table, page),
      PageUp: () => scrollTableBy(table, -page),
      Home: () => scrollTableTo(table, 0),
      End: () => scrollTableTo(table, shown.last),
    };
    if (!Object.prototype.hasOwnProperty.call(moves, event.key)) return false;
    moves[event.key]();
    // The page itself does not move under a table that took the key, even at its ends.
    event.preventDefault();
    return true;
  }

  windowArea.addEventListener('keydown', (event) => {
    if (!event.defaultPrevented) tableScrollKey(event);
  });
  window.addEventListener('resize', fitTableScrollBars);

  // ---- Boxes and the keyboard ----

  // A box over the window (the view's own path prompt, or a page's element marked aria-modal="true", the
  // desktop's light box) holds the keyboard while it shows: Tab and Shift+Tab go round its controls, focus that
  // leaves it comes back, and Escape presses its Cancel or Close (its first shown control marked data-cancels or
  // whose id ends in "-cancel" or "-close"), as a click would; the program decides what that does. When the box
  // goes, the focus goes back where it was before it opened.
  const focusable = 'a[tabindex], a[href], button, input, select, textarea, [tabindex]';
  let boxShown = null;
  let focusBeforeBox = null;

  function isDrawn(element) {
    return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  }

  function openBox() {
    if (!dialog.hidden) return dialog;
    for (const box of Array.from(windowArea.querySelectorAll('[aria-modal="true"]'))) {
      if (!box.hidden && !box.closest('[hidden]') && isDrawn(box)) return box;
    }
    return null;
  }

  function focusablesOf(box) {
    return Array.from(box.querySelectorAll(focusable)).filter((element) =>
      element.tabIndex >= 0 && !element.disabled && !element.hasAttribute('disabled') && isDrawn(element));
  }

  // Called after every snapshot: a box that just opened takes the focus, one that closed gives it back.
  function followOpenBox() {
    const box = openBox();
    if (box === boxShown && (!box || box.contains(document.activeElement))) return;
    if (box && !boxShown) focusBeforeBox = document.activeElement;
    if (!box && boxShown) {
      boxShown = null;
      const back = focusBeforeBox;
      focusBeforeBox = null;
      if (back && back.isConnected && isDrawn(back) && !openBox()) back.focus();
      return;
    }
    boxShown = box;
    if (box && !box.contains(document.activeElement)) {
      const first = focusablesOf(box)[0];
      if (first) {
        first.focus();
      } else {
        if (!box.hasAttribute('tabindex')) box.setAttribute('tabindex', '-1');
        box.focus();
      }
    }
  }

  function boxCancel(box) {
    for (const control of Array.from(box.querySelectorAll('[data-cancels], [id$="-cancel"], [id$="-close"]'))) {
      if (control.closest('[aria-modal="true"], #corvane-dialog') !== box) continue;
      if (!isDrawn(control) || control.disabled || control.hasAttribute('disabled')) continue;
      return control;
    }
    return null;
  }

  document.addEventListener('keydown', (event) => {
    const box = openBox();
    if (!box || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'Tab') {
      const controls = focusablesOf(box);
      event.preventDefault();
      if (controls.length === 0) return;
      const at = controls.indexOf(document.activeElement);
      const last = controls.length - 1;
      const next = event.shiftKey ? (at <= 0 ? last : at - 1) : (at < 0 || at === last ? 0 : at + 1);
      controls[next].focus();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      if (event.repeat) return;
      if (box === dialog) {
        answerDialog(null);
        return;
      }
      const cancel = boxCancel(box);
      if (cancel && inWindow(cancel) && cancel.hasAttribute('data-handle')) sendClick(cancel);
    }
  }, true);

  document.addEventListener('focusin', (event) => {
    const box = openBox();
    if (!box || !(event.target instanceof Element) || box.contains(event.target)) return;
    const first = focusablesOf(box)[0];
    if (first) first.focus();
  });

  // Digit boxes (a one-character field marked inputmode="numeric", the PIN's) take a digit and move on to the next
  // such box beside them; Backspace in an empty one goes back to the one before.
  function isDigitBox(element) {
    return element instanceof Element && element.localName === 'input' &&
        element.getAttribute('inputmode') === 'numeric' && element.getAttribute('maxlength') === '1';
  }

  function neighbourDigitBox(element, step) {
    const boxes = Array.from(element.parentElement ? element.parentElement.children : []).filter(isDigitBox);
    return boxes[boxes.indexOf(element) + step] || null;
  }

  windowArea.addEventListener('beforeinput', (event) => {
    const element = event.target;
    if (!isDigitBox(element) || !event.inputType.startsWith('insert')) return;
    if (!/^[0-9]$/.test(event.data || '')) {
      event.preventDefault();
    } else if (element.value.length >= 1 && element.selectionStart === element.selectionEnd) {
      // A box that holds its digit takes the new one in its place.
      event.preventDefault();
      element.value = event.data;
      element.dispatchEvent(new Event('input', {bubbles: true}));
    }
  });

  windowArea.addEventListener('input', (event) => {
    const element = event.target;
    if (!isDigitBox(element)) return;
    // Whatever reached the field other than by typing (a paste, say) keeps its last digit only.
    const digits = element.value.replace(/[^0-9]/g, '');
    if (digits !== element.value) element.value = digits.slice(-1);
    if (element.value.length !== 1) return;
    const next = neighbourDigitBox(element, 1);
    // The digit goes to the program first (as leaving the field sends it), then the focus moves on.
    element.dispatchEvent(new Event('change', {bubbles: true}));
    if (next) {
      next.focus();
      next.select();
    }
  });

  windowArea.addEventListener('keydown', (event) => {
    const element = event.target;
    if (!isDigitBox(element) || event.key !== 'Backspace' || element.value !== '') return;
    const previous = neighbourDigitBox(element, -1);
    if (previous) {
      event.preventDefault();
      previous.focus();
      previous.select();
    }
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

  // An address the program asks to open: a web address alone, in a new tab that cannot reach this one.
  function openAddress(address) {
    let url;
    try {
      url = new URL(String(address));
    } catch (error) {
      return;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return;
    // A browser that blocks a tab opened without a click of its own still shows the address, to be clicked.
    const link = document.getElementById('corvane-open-address-link');
    link.href = url.href;
    link.textContent = url.href;
    document.getElementById('corvane-open-address').hidden = false;
    window.open(url.href, '_blank', 'noopener,noreferrer');
  }

  document.getElementById('corvane-open-address-close').addEventListener('click', () => {
    document.getElementById('corvane-open-address').hidden = true;
  });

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
    } else if (message.type === 'open') {
      openAddress(message.address);
    } else if (message.type === 'limits') {
        if (Number.isSafeInteger(message.messageBytes) && message.messageBytes > 0) messageLimit = message.messageBytes;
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
      messageLimit = 64 * 1024;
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
