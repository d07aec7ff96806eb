// The web player of an exported prototype. Pages are pictures drawn by the editor; the
// components that interactions act on are pictures of their own ("layers"), so that the
// player can show, hide, move, resize, rotate and scale them as the editor's preview does.
// The page tree and titles come from the project index embedded in this page; pictures,
// link areas and interactions from app/pages/index.js.
(function () {
  'use strict';

  var config = (typeof window.config === 'object' && window.config) ? window.config : {};
  var pagesData = (typeof window.wfPages === 'object' && window.wfPages) ? window.wfPages : {};
  var body = document.body;
  var stage = document.getElementById('stage');
  var shell = document.getElementById('shell');

  // ---- the project index ----

  function readXml(id) {
    var el = document.getElementById(id);
    if (!el) return null;
    // Page files start with a byte-order mark, which the parser refuses.
    var text = el.textContent.replace(/^\uFEFF/, '');
    var doc = new DOMParser().parseFromString(text, 'application/xml');
    return doc.getElementsByTagName('parsererror').length ? null : doc;
  }

  var index = readXml('main');
  var project = index ? index.documentElement : null;
  var tree = [];   // {id, title, folder, shown, children}
  var order = [];  // pages (not folders) in tree order

  function readNodes(parent, list) {
    for (var n = parent.firstElementChild; n; n = n.nextElementSibling) {
      if (n.tagName !== 'page') continue;
      var node = {
        id: n.getAttribute('ID') || '',
        title: n.getAttribute('name') || '',
        folder: n.getAttribute('isfolder') === 'True',
        shown: n.getAttribute('isshownode') !== 'False',
        children: []
      };
      readNodes(n, node.children);
      list.push(node);
    }
  }

  function collectOrder(list) {
    list.forEach(function (node) {
      if (!node.folder && pagesData[node.id]) order.push(node);
      collectOrder(node.children);
    });
  }

  if (project) {
    var pagesEl = project.getElementsByTagName('pages')[0];
    if (pagesEl) readNodes(pagesEl, tree);
  }
  collectOrder(tree);

  // ---- the control panel and tool bar ----

  var treeItems = {};

  function buildTree(list, ul) {
    list.forEach(function (node) {
      if (!node.shown && !config.isShowAllPageNode) return;
      var li = document.createElement('li');
      var label = document.createElement('span');
      label.textContent = node.title;
      li.appendChild(label);
      if (node.folder) li.className = 'folder';
      if (!node.shown) li.classList.add('hidden-page');
      if (!node.folder && pagesData[node.id]) {
        treeItems[node.id] = li;
        label.addEventListener('click', function () { go(node.id, null); });
      }
      if (node.children.length) {
        var sub = document.createElement('ul');
        buildTree(node.children, sub);
        li.appendChild(sub);
      }
      ul.appendChild(li);
    });
  }

  if (config.showControlPanel !== false) {
    document.getElementById('panel').hidden = false;
    document.getElementById('panel-title').textContent = project ? (project.getAttribute('name') || '') : '';
    buildTree(tree, document.getElementById('tree'));
  }
  if (config.isShowPreviewTools !== false) {
    document.getElementById('toolbar').hidden = false;
    document.getElementById('btn-prev').addEventListener('click', function () { step(-1); });
    document.getElementById('btn-next').addEventListener('click', function () { step(1); });
    document.getElementById('btn-links').addEventListener('click', function () {
      stage.classList.toggle('show-links');
    });
    document.getElementById('btn-remarks').addEventListener('click', function () { showRemarks(!remarksOpen); });
    document.getElementById('btn-comments').addEventListener('click', function () { showComments(!commentsShown); });
  }
  if (config.alwaysShowLinks) stage.classList.add('show-links');
  if (config.hoverShowLinks) stage.classList.add('hover-links');
  if (typeof config.background === 'string' && /^#[0-9A-Fa-f]{6}$/.test(config.background))
    document.getElementById('view').style.background = config.background;
  var shellName = String(config.shell || '');
  if (/^(iPhone|Android)$/.test(shellName)) shell.className = 'phone';
  else if (/^(iPad|Tablet)$/.test(shellName)) shell.className = 'pad';
  else if (shellName === 'desktop') shell.className = 'window';

  // ---- pages ----

  var current = null;   // {id, data, layers: {comID: layer}, root}
  var history = [];
  var runs = [];        // timers of running interactions, cleared when the page changes

  function px(v) { return v + 'px'; }

  function setBox(el, x, y, w, h) {
    el.style.left = px(x); el.style.top = px(y); el.style.width = px(w); el.style.height = px(h);
  }

  // A component picture with the state that commands change. Inside a pop-up it lies in the
  // pop-up's box, (ox, oy) being the box's corner on the page.
  function Layer(info, root, ox, oy) {
    this.ox = ox || 0; this.oy = oy || 0;
    this.info = info;
    this.el = document.createElement('img');
    this.el.className = info.comment ? 'layer comment' : 'layer';
    this.src = info.image;
    this.el.src = info.image;
    this.el.alt = '';
    this.el.setAttribute("data-com", info.id);
    this.x = info.x; this.y = info.y; this.w = info.w; this.h = info.h;
    this.angle = 0; this.sx = 1; this.sy = 1; this.opacity = 1;
    // How far the shown state picture's corner lies from the component's own.
    this.stateDX = 0; this.stateDY = 0;
    this.visible = !!info.visible;
    this.origin = [0.5, 0.5];
    // The item a stack or content panel shows (its pictures are the command states).
    this.index = info.switch ? info.switch.index : -1;
    root.appendChild(this.el);
    this.apply();
  }
  Layer.prototype.apply = function () {
    if (this.el.getAttribute('src') !== this.src) this.el.src = this.src;
    setBox(this.el, this.x - this.ox, this.y - this.oy, this.w, this.h);
    this.el.style.transformOrigin = (this.origin[0] * 100) + '% ' + (this.origin[1] * 100) + '%';
    this.el.style.transform = 'rotate(' + this.angle + 'deg) scale(' + this.sx + ',' + this.sy + ')';
    this.el.style.opacity = this.visible ? this.opacity : 0;
    this.el.style.visibility = this.visible ? 'visible' : 'hidden';
    this.el.setAttribute('data-visible', this.visible ? 'true' : 'false');
  };

  function buildPage(id) {
    var data = pagesData[id];
    var root = document.createElement('div');
    root.className = 'page-layer';
    var page = { id: id, data: data, layers: {}, popups: {}, root: root };
    var img = document.createElement('img');
    img.className = 'page-image';
    img.src = data.image;
    img.alt = '';
    setBox(img, data.imageX, data.imageY, data.imageW, data.imageH);
    root.appendChild(img);
    Object.keys(data.popups || {}).forEach(function (pid) { page.popups[pid] = new Popup(page, pid, data.popups[pid]); });
    // Where a part of the page goes: into its pop-up's box, or onto the page.
    function host(info) {
      var popup = info.popup && page.popups[info.popup];
      return popup ? { root: popup.box, ox: popup.info.x, oy: popup.info.y } : { root: root, ox: 0, oy: 0 };
    }
    (data.layers || []).forEach(function (info) {
      var h = host(info);
      page.layers[info.id] = new Layer(info, h.root, h.ox, h.oy);
    });
    (data.links || []).forEach(function (link) {
      var h = host(link);
      var hot = hotArea(h.root, link, 'link', h.ox, h.oy);
      hot.setAttribute('data-target', link.target);
      hot.addEventListener(eventName(link.event), function (e) {
        e.preventDefault();
        if (link.target === 'back') back(link); else go(link.target, link);
      });
    });
    (data.entries || []).forEach(function (entry) {
      var h = host(entry);
      var hot = hotArea(h.root, entry, 'entry', h.ox, h.oy);
      (entry.events || []).forEach(function (ev) {
        // "atMouseHovered" runs on entering and again on leaving (a hover panel's toggle).
        var names = ev.type === 'atMouseHovered' ? ['mouseenter', 'mouseleave'] : [interactionEventName(ev.type)];
        names.forEach(function (name) {
          if (name) hot.addEventListener(name, function (e) { e.preventDefault(); runEvent(page, ev, entry); });
        });
      });
    });
    (data.remarks || []).forEach(function (remark, i) {
      var h = host(remark);
      var flag = document.createElement('div');
      flag.className = 'remark-flag';
      flag.textContent = String(i + 1);
      flag.title = remark.text;
      flag.setAttribute('data-com', remark.com);
      flag.style.left = px(remark.x + remark.w - h.ox - 8);
      flag.style.top = px(remark.y - h.oy - 8);
      flag.addEventListener('click', function (e) {
        e.stopPropagation();
        showRemarks(true);
        pickRemark(i);
      });
      h.root.appendChild(flag);
    });
    return page;
  }

  function hotArea(root, info, kind, ox, oy) {
    var hot = document.createElement('div');
    hot.className = 'hot ' + kind;
    hot.setAttribute('data-com', info.com);
    setBox(hot, info.x - (ox || 0), info.y - (oy || 0), info.w, info.h);
    root.appendChild(hot);
    return hot;
  }

  function eventName(linkEvent) {
    return linkEvent === 1 ? 'contextmenu' : linkEvent === 2 ? 'dblclick' : 'click';
  }

  function interactionEventName(type) {
    switch (type) {
      case 'atClick': return 'click';
      case 'atRightClick': return 'contextmenu';
      case 'atDoubleClick': return 'dblclick';
      case 'atLongPress': return 'contextmenu';
      case 'atMouseEnter': return 'mouseenter';
      case 'atMouseLeave': return 'mouseleave';
      default: return null;
    }
  }

  function stopRuns() {
    runs.forEach(function (t) { clearTimeout(t); });
    runs = [];
  }

  function go(id, link) {
    if (!pagesData[id]) return;
    if (current && current.id === id) return;
    if (current) history.push(current.id);
    show(id, link);
  }

  function back(link) {
    if (!history.length) return;
    show(history.pop(), link);
  }

  function step(delta) {
    if (!current) return;
    var i = order.findIndex(function (n) { return n.id === current.id; });
    var next = order[i + delta];
    if (next) go(next.id, null);
  }

  // Transitions: push and slide move the pages, fade and iris blend them.
  var transitions = {
    1: [-1, 0, true], 2: [1, 0, true], 3: [0, -1, true], 4: [0, 1, true],
    5: [-1, 0, false], 6: [1, 0, false], 7: [0, -1, false], 8: [0, 1, false]
  };

  function show(id, link) {
    stopRuns();
    if (current) Object.keys(current.popups).forEach(function (k) { current.popups[k].unhook(); });
    var data = pagesData[id];
    var old = current;
    var page = buildPage(id);
    stage.style.width = px(data.pageW);
    stage.style.height = px(data.pageH);
    stage.style.background = data.background || '#FFFFFF';
    stage.appendChild(page.root);
    current = page;
    body.setAttribute('data-page', id);
    var node = order.find(function (n) { return n.id === id; });
    document.getElementById('page-title').textContent = node ? node.title : '';
    document.title = node ? node.title : document.title;
    Object.keys(treeItems).forEach(function (k) { treeItems[k].classList.toggle('current', k === id); });

    var animate = link ? link.animate : 0;
    var duration = link ? Math.max(0, link.duration || 0) : 0;
    if (!old || !animate || !duration) {
      if (old) stage.removeChild(old.root);
    } else {
      var w = data.pageW, h = data.pageH, t = transitions[animate];
      var ms = duration + 'ms';
      page.root.style.transition = old.root.style.transition = 'transform ' + ms + ', opacity ' + ms + ', clip-path ' + ms;
      if (t) {
        page.root.style.transform = 'translate(' + px(-t[0] * w) + ',' + px(-t[1] * h) + ')';
      } else if (animate === 9) {
        page.root.style.opacity = 0;
      } else {
        page.root.style.clipPath = 'circle(0% at 50% 50%)';
      }
      void page.root.offsetWidth;
      page.root.style.transform = 'none';
      page.root.style.opacity = 1;
      page.root.style.clipPath = 'circle(150% at 50% 50%)';
      if (t && t[2]) old.root.style.transform = 'translate(' + px(t[0] * w) + ',' + px(t[1] * h) + ')';
      var leaving = old.root;
      setTimeout(function () { if (leaving.parentNode) leaving.parentNode.removeChild(leaving); }, duration);
    }
    if (config.hintLinks) {
      page.root.querySelectorAll('.hot').forEach(function (h) { h.classList.add('flash'); });
    }
    fillRemarks(page);
    (data.entries || []).forEach(function (entry) {
      (entry.events || []).forEach(function (ev) { if (ev.type === 'atLoad') runEvent(page, ev, entry); });
    });
  }

  // ---- interactions ----

  // Runs the steps one after another (done is called when the last finishes).
  function sequence(steps, done) {
    var i = 0;
    (function next() {
      if (i >= steps.length) { if (done) done(); return; }
      steps[i++](next);
    })();
  }

  // Runs the steps together (done is called when all have finished).
  function parallel(steps, done) {
    var left = steps.length;
    if (!left) { if (done) done(); return; }
    steps.forEach(function (s) { s(function () { if (--left === 0 && done) done(); }); });
  }

  function later(ms, fn) {
    if (ms > 0) runs.push(setTimeout(fn, ms)); else fn();
  }

  function runEvent(page, ev, entry) {
    // A behaviour that waits starts after the ones before it have finished.
    var groups = [];
    (ev.behaviours || []).forEach(function (b) {
      if (!groups.length || b.wait) groups.push([]);
      groups[groups.length - 1].push(b);
    });
    sequence(groups.map(function (g) {
      return function (next) { parallel(g.map(function (b) { return behaviourStep(page, b, entry); }), next); };
    }), null);
  }

  function behaviourStep(page, b, entry) {
    return function (done) {
      var steps = (b.targets || []).map(function (t) { return targetStep(page, t, entry); });
      (b.sequence ? sequence : parallel)(steps, done);
    };
  }

  function targetStep(page, t, entry) {
    return function (done) {
      var popup = page.popups[t.target];
      if (popup) { popupStep(popup, t, entry)(done); return; }
      var layer = page.layers[t.target];
      if (!layer) { done(); return; }
      // An auto-recovering target plays its commands backwards on every second run.
      var reverse = false;
      if (t.recovery) {
        t.runs = (t.runs || 0) + 1;
        reverse = t.runs % 2 === 0;
      }
      var steps = (t.commands || []).map(function (c) { return commandStep(page, layer, c, t, reverse); });
      if (reverse) steps.reverse();
      (t.sequence ? sequence : parallel)(steps, done);
    };
  }

  function num(params, name, fallback) {
    var v = params[name];
    if (typeof v === 'boolean') return v ? 1 : 0;
    var n = Number(v);
    return isFinite(n) ? n : (fallback || 0);
  }

  function flag(params, name) {
    var v = params[name];
    return v === true || v === 'True' || v === 'true' || v === 1;
  }

  var easings = {
    0: 'linear', 1: 'linear', 2: 'ease-in', 3: 'cubic-bezier(0.34, 1.56, 0.64, 1)',
    4: 'cubic-bezier(0.68, -0.6, 0.32, 1.6)', 5: 'cubic-bezier(0.22, 1.3, 0.36, 1)'
  };

  function commandStep(page, layer, c, target, reverse) {
    return function (done) {
      var p = c.params || {};
      later(num(p, 'Delay'), function () {
        var animated = num(p, 'AniInterpolation', 1) !== 0;
        var duration = animated ? Math.max(0, num(p, 'AniDuration', 200)) : 0;
        var key = c.name + ':' + target.target;
        var undo = reverse && target.saved ? target.saved[key] : null;
        var before = { x: layer.x, y: layer.y, w: layer.w, h: layer.h, angle: layer.angle, sx: layer.sx, sy: layer.sy,
                       visible: layer.visible, opacity: layer.opacity, src: layer.src,
                       stateDX: layer.stateDX, stateDY: layer.stateDY, index: layer.index };
        var states = page.data.states || {};
        if (undo) {
          Object.keys(undo).forEach(function (k) { layer[k] = undo[k]; });
        } else if (c.state !== undefined) {
          // Text and colour commands show the picture drawn with the change.
          var st = states[c.state];
          if (!st) { done(); return; }
          // The picture keeps where the component has moved; its size is the drawn one.
          layer.src = st.image;
          layer.x += st.x - layer.info.x - layer.stateDX;
          layer.y += st.y - layer.info.y - layer.stateDY;
          layer.stateDX = st.x - layer.info.x;
          layer.stateDY = st.y - layer.info.y;
          layer.w = st.w;
          layer.h = st.h;
          if (st.index !== undefined) layer.index = st.index;
        } else if (!applyCommand(layer, c.name, p)) {
          done();
          return;
        }
        if (!reverse) {
          target.saved = target.saved || {};
          target.saved[key] = before;
        }
        if (c.name === 'Switch Stack Panel' && switchItems(layer, before, done)) return;
        var el = layer.el;
        el.style.transition = duration
          ? ['left', 'top', 'width', 'height', 'transform', 'opacity'].map(function (n) {
              return n + ' ' + duration + 'ms ' + (easings[num(p, 'AniInterpolation', 1)] || 'linear');
            }).join(', ')
          : 'none';
        if (c.name === 'Change Visibility' && layer.visible && !before.visible && duration) {
          // Fading in starts from transparent.
          el.style.transition = 'none';
          el.style.visibility = 'visible';
          el.style.opacity = 0;
          void el.offsetWidth;
          el.style.transition = 'opacity ' + duration + 'ms linear';
        }
        if (c.name === 'Change Visibility' && !layer.visible && before.visible && duration) {
          // Fading out keeps the picture until it is transparent.
          el.style.opacity = 0;
          later(duration, function () { layer.apply(); done(); });
          return;
        }
        layer.apply();
        later(duration, done);
      });
    };
  }

  // A stack or content panel going from the item it showed (before) to the layer's item
  // with the panel's animation, as the editor's preview plays it: push moves the old item
  // out as the new one comes in, slide brings the new one in over the old, fade blends
  // them. Both pictures move inside the panel's box, which cuts them off at its edges. A
  // stack panel's item always comes from the right; a content panel's from the side of
  // the later item. False when there is nothing to animate (the caller then just shows
  // the new picture).
  function switchItems(layer, before, done) {
    var sw = layer.info.switch;
    var kind = sw && sw.ani;
    var duration = sw ? Math.max(0, sw.duration || 0) : 0;
    if (!kind || kind === 'none' || !duration || !layer.visible || !before.visible || before.src === layer.src
        || before.index === layer.index || typeof layer.el.animate !== 'function') return false;
    var sign = sw.byOrder && layer.index < before.index ? -1 : 1;
    var el = layer.el;
    var box = document.createElement('div');
    box.className = 'switch-box';
    box.setAttribute('data-switch-of', layer.info.id);
    box.setAttribute('data-ani', kind);
    setBox(box, before.x - layer.ox, before.y - layer.oy, before.w, before.h);
    function picture(src, x, y, w, h, cls) {
      var img = document.createElement('img');
      img.className = cls;
      img.src = src;
      img.alt = '';
      setBox(img, x - before.x, y - before.y, w, h);
      box.appendChild(img);
      return img;
    }
    var outgoing = picture(before.src, before.x, before.y, before.w, before.h, 'outgoing');
    var incoming = picture(layer.src, layer.x, layer.y, layer.w, layer.h, 'incoming');
    el.parentNode.insertBefore(box, el);
    el.style.transition = 'none';
    el.style.visibility = 'hidden';
    el.setAttribute('data-switching', kind);
    var timing = { duration: duration, easing: 'linear', fill: 'forwards' };
    var shift = function (dx) { return 'translateX(' + px(dx) + ')'; };
    var anis = [];
    if (kind === 'fade') {
      anis.push(incoming.animate([{ opacity: 0 }, { opacity: 1 }], timing));
      anis.push(outgoing.animate([{ opacity: 1 }, { opacity: 0 }], timing));
    } else {
      anis.push(incoming.animate([{ transform: shift(sign * before.w) }, { transform: shift(0) }], timing));
      if (kind === 'push')
        anis.push(outgoing.animate([{ transform: shift(0) }, { transform: shift(-sign * before.w) }], timing));
    }
    var ended = false;
    function end() {
      if (ended) return;
      ended = true;
      if (box.parentNode) box.parentNode.removeChild(box);
      el.removeAttribute('data-switching');
      el.setAttribute('data-switched', kind);
      layer.apply();
      done();
    }
    // A cancelled animation (its page left) ends the switch as well.
    Promise.all(anis.map(function (a) { return a.finished; })).then(end, end);
    return true;
  }

  // Changes the layer's state as the command says; false for a command the player skips.
  function applyCommand(layer, name, p) {
    var fromCurrent = p.ValueFromCurrent === undefined ? true : flag(p, 'ValueFromCurrent');
    switch (name) {
      case 'Change Visibility': {
        var v = num(p, 'Value');
        if (v === 2) layer.visible = !layer.visible;
        else layer.visible = v !== 1;
        if (layer.visible) layer.opacity = 1;
        return true;
      }
      case 'Move': {
        var fx = fromCurrent ? layer.x : num(p, 'FromX'), fy = fromCurrent ? layer.y : num(p, 'FromY');
        switch (num(p, 'MoveMode')) {
          case 0: layer.x = fx + num(p, 'ByX'); layer.y = fy + num(p, 'ByY'); break;
          case 1: layer.x = num(p, 'ToX'); layer.y = num(p, 'ToY'); break;
          case 2: layer.x = num(p, 'MovePlaceHori') !== 0 ? layer.x + layer.w : layer.x - layer.w; break;
          default: layer.y = num(p, 'MovePlaceVert') !== 2 ? layer.y + layer.h : layer.y - layer.h; break;
        }
        return true;
      }
      case 'Resize': {
        var abs = num(p, 'ValueMode') === 1;
        var w0 = fromCurrent ? layer.w : num(p, 'FromWidth'), h0 = fromCurrent ? layer.h : num(p, 'FromHeight');
        var w1 = Math.max(1, abs ? num(p, 'ToWidth') : w0 + num(p, 'ToWidth'));
        var h1 = Math.max(1, abs ? num(p, 'ToHeight') : h0 + num(p, 'ToHeight'));
        var d = num(p, 'ResizeDirection');
        var hx = [0, 1, 0, 1, 0.5, 0, 1, 0.5, 0.5][d] || 0, vy = [0, 0, 1, 1, 0.5, 0.5, 0.5, 0, 1][d] || 0;
        layer.x += (layer.w - w1) * hx;
        layer.y += (layer.h - h1) * vy;
        layer.w = w1; layer.h = h1;
        return true;
      }
      case 'Rotate': {
        var a0 = fromCurrent ? layer.angle : num(p, 'FromAngle'), a = num(p, 'ToAngle');
        var dir = num(p, 'RotateDirection'), absolute = num(p, 'ValueMode') !== 0;
        layer.angle = dir === 0 ? (absolute ? a : a0 + a) : dir === 1 ? (absolute ? a : a0 - a) : 0;
        var centres = { 0: [0, 0], 1: [1, 0], 2: [0, 1], 3: [1, 1], 5: [0, 0.5], 6: [1, 0.5], 7: [0.5, 0], 8: [0.5, 1] };
        var cm = num(p, 'CenterMode', 4);
        layer.origin = cm === 9
          ? [layer.w > 0 ? num(p, 'RotateCenterX') / layer.w : 0.5, layer.h > 0 ? num(p, 'RotateCenterY') / layer.h : 0.5]
          : (centres[cm] || [0.5, 0.5]);
        return true;
      }
      case 'Scale': {
        var absS = num(p, 'ValueMode') === 1;
        var s0x = fromCurrent ? layer.sx : num(p, 'FromScaleX', 1), s0y = fromCurrent ? layer.sy : num(p, 'FromScaleY', 1);
        layer.sx = absS ? num(p, 'ToScaleX', 1) : s0x + num(p, 'ToScaleX');
        layer.sy = absS ? num(p, 'ToScaleY', 1) : s0y + num(p, 'ToScaleY');
        return true;
      }
      default:
        return false;
    }
  }

  // ---- pop-ups ----

  // A pop-up's content is a picture in a box of its own that also holds the parts of the
  // page lying in it; it opens where the pop-up's position rule says, with its animation,
  // over its background, and closes by the clicks its mode names, as in the editor's preview.
  function Popup(page, id, info) {
    this.page = page; this.id = id; this.info = info;
    this.shown = false; this.sourceCom = null; this.hooked = false;
    this.bg = document.createElement('div');
    this.bg.className = 'popup-bg';
    setBox(this.bg, 0, 0, page.data.pageW, page.data.pageH);
    this.bg.style.background = info.backgroundColor || 'transparent';
    this.bg.style.display = 'none';
    this.box = document.createElement('div');
    this.box.className = 'popup';
    this.box.setAttribute('data-popup', id);
    this.box.setAttribute('data-visible', 'false');
    this.box.style.display = 'none';
    setBox(this.box, info.x, info.y, info.w, info.h);
    var img = document.createElement('img');
    img.className = 'popup-image';
    img.src = info.image;
    img.alt = '';
    this.box.appendChild(img);
    page.root.appendChild(this.bg);
    page.root.appendChild(this.box);
    var self = this;
    this.onDown = function (e) { self.clicked(e); };
  }

  // Where the picture's corner goes: the content's corner by the position rule (beside the
  // component that opens it, for that rule), plus the picture's own offset.
  Popup.prototype.place = function (source) {
    var i = this.info, x = i.left, y = i.top, m = i.margin || 0;
    if (i.policy === 2 && source) {
      switch (i.comMode) {
        case 0: y = source.y - m - i.contentH; break;
        case 1: y = source.y + source.h + m; break;
        case 2: x = source.x - m - i.contentW; break;
        case 3: x = source.x + source.w + m; break;
      }
    }
    return { x: x, y: y };
  };

  Popup.prototype.hook = function () {
    if (this.hooked) return;
    this.hooked = true;
    document.addEventListener('mousedown', this.onDown, true);
  };
  Popup.prototype.unhook = function () {
    if (!this.hooked) return;
    this.hooked = false;
    document.removeEventListener('mousedown', this.onDown, true);
  };

  // Whether the point of the page lies on a component whose click acts on the pop-up: that
  // click runs its own command on it (a toggle closes it).
  Popup.prototype.onTrigger = function (x, y) {
    var id = this.id;
    return (this.page.data.entries || []).some(function (entry) {
      var b = entry.bounds || entry;
      if (x < b.x || x >= b.x + b.w || y < b.y || y >= b.y + b.h) return false;
      return (entry.events || []).some(function (ev) {
        return ev.type === 'atClick' && (ev.behaviours || []).some(function (bh) {
          return (bh.targets || []).some(function (t) { return t.target === id; });
        });
      });
    });
  };

  Popup.prototype.clicked = function (e) {
    if (!this.shown) return;
    var sr = stage.getBoundingClientRect();
    if (this.onTrigger(e.clientX - sr.left, e.clientY - sr.top)) return;
    var mode = this.info.close;
    if (mode === 2) { this.close(null); return; }
    if (mode === 1) {
      var r = this.box.getBoundingClientRect();
      if (e.clientX < r.left - 1 || e.clientX > r.right + 1 || e.clientY < r.top - 1 || e.clientY > r.bottom + 1)
        this.close(null);
    }
  };

  Popup.prototype.open = function (entry, done) {
    var i = this.info, box = this.box, bg = this.bg;
    var duration = Math.max(0, Number(i.duration) || 0), delay = Math.max(0, Number(i.delay) || 0);
    var pw = this.page.data.pageW, ph = this.page.data.pageH;
    var at = this.place(entry ? entry.bounds : null);
    this.shown = true;
    this.sourceCom = entry ? entry.com : null;
    box.setAttribute('data-visible', 'true');
    if (i.background) {
      bg.style.transition = 'none';
      bg.style.display = 'block';
      bg.style.opacity = i.fade && duration ? 0 : 1;
      void bg.offsetWidth;
      if (i.fade && duration) bg.style.transition = 'opacity ' + duration + 'ms linear';
      bg.style.opacity = 1;
    }
    var self = this;
    later(delay, function () {
      if (!self.shown) { if (done) done(); return; }
      // The moves start off the page and end at its edge, as the preview's commands do.
      var from = null, to = at;
      switch (i.ani) {
        case 3: from = { x: i.contentX, y: ph }; to = { x: i.contentX, y: ph - i.contentH }; break;
        case 4: from = { x: i.contentX, y: -i.contentH }; to = { x: i.contentX, y: 0 }; break;
        case 5: from = { x: pw, y: i.contentY }; to = { x: pw - i.contentW, y: i.contentY }; break;
        case 6: from = { x: -i.contentW, y: i.contentY }; to = { x: 0, y: i.contentY }; break;
      }
      var animated = duration > 0 && i.ani > 0;
      box.style.transition = 'none';
      box.style.display = 'block';
      box.style.opacity = animated && i.ani === 1 ? 0 : 1;
      box.style.transform = animated && i.ani === 2 ? 'scale(0)' : 'none';
      box.style.clipPath = !animated ? 'none' : i.ani === 7 ? 'inset(0 0 100% 0)' : i.ani === 8 ? 'inset(0 100% 0 0)' : 'none';
      var start = animated && from ? from : to;
      box.style.left = px(start.x + i.dx);
      box.style.top = px(start.y + i.dy);
      void box.offsetWidth;
      if (animated) {
        box.style.transition = ['left', 'top', 'opacity', 'transform', 'clip-path'].map(function (n) {
          return n + ' ' + duration + 'ms ease-out';
        }).join(', ');
      }
      box.style.left = px(to.x + i.dx);
      box.style.top = px(to.y + i.dy);
      box.style.opacity = 1;
      box.style.transform = 'none';
      box.style.clipPath = 'inset(0 0 0 0)';
      self.hook();
      later(animated ? duration : 0, function () { if (done) done(); });
    });
  };

  Popup.prototype.close = function (done) {
    var i = this.info, bg = this.bg, box = this.box;
    var duration = Math.max(0, Number(i.duration) || 0);
    this.shown = false;
    this.unhook();
    box.style.transition = 'none';
    box.style.display = 'none';
    box.setAttribute('data-visible', 'false');
    if (i.background && i.fade && duration && bg.style.display !== 'none') {
      bg.style.transition = 'opacity ' + duration + 'ms linear';
      bg.style.opacity = 0;
      later(duration, function () { bg.style.display = 'none'; if (done) done(); });
      return;
    }
    bg.style.display = 'none';
    if (done) done();
  };

  // "Popup State Change" and "Hover": 0 opens, 1 closes, 2 toggles; an auto-recovering
  // target runs the opposite on every second run.
  function popupStep(popup, t, entry) {
    return function (done) {
      var reverse = false;
      if (t.recovery) {
        t.runs = (t.runs || 0) + 1;
        reverse = t.runs % 2 === 0;
      }
      var steps = (t.commands || []).map(function (c) {
        return function (next) {
          if (c.name !== 'Popup State Change' && c.name !== 'Hover') { next(); return; }
          var p = c.params || {};
          var v = num(p, 'Value');
          if (reverse) v = v === 0 ? 1 : v === 1 ? 0 : 2;
          later(num(p, 'Delay'), function () {
            var open = v === 0 || (v === 2 && !popup.shown);
            if (open) popup.open(entry, next); else popup.close(next);
          });
        };
      });
      (t.sequence ? sequence : parallel)(steps, done);
    };
  }

  // ---- remarks and comments ----

  var remarksOpen = false;
  var commentsShown = config.showComments === undefined ? true : !!config.showComments;

  function showRemarks(on) {
    remarksOpen = !!on;
    document.getElementById('remarks').hidden = !remarksOpen;
    stage.classList.toggle('show-remark-flags', remarksOpen || !!config.showRemarkFlag);
    document.getElementById('btn-remarks').classList.toggle('on', remarksOpen);
    body.setAttribute('data-remarks', remarksOpen ? 'open' : 'closed');
  }

  function showComments(on) {
    commentsShown = !!on;
    stage.classList.toggle('hide-comments', !commentsShown);
    document.getElementById('btn-comments').classList.toggle('on', commentsShown);
    body.setAttribute('data-comments', commentsShown ? 'shown' : 'hidden');
  }

  function fillRemarks(page) {
    document.getElementById('page-remark').textContent = page.data.remark || '';
    var list = document.getElementById('remark-list');
    while (list.firstChild) list.removeChild(list.firstChild);
    (page.data.remarks || []).forEach(function (remark, i) {
      var li = document.createElement('li');
      li.textContent = remark.text;
      li.setAttribute('data-com', remark.com);
      li.addEventListener('click', function () { pickRemark(i); });
      list.appendChild(li);
    });
  }

  function pickRemark(index) {
    var items = document.querySelectorAll('#remark-list li');
    items.forEach(function (li, i) { li.classList.toggle('current', i === index); });
    if (current) current.root.querySelectorAll('.remark-flag').forEach(function (f, i) {
      f.classList.toggle('current', i === index);
    });
    if (items[index] && config.scrollRemarks !== false && items[index].scrollIntoView)
      items[index].scrollIntoView({ block: 'nearest' });
  }

  // The remark of the component under the pointer, shown beside it.
  var tip = document.getElementById('remark-tip');
  if (config.hoverShowRemarks) {
    stage.addEventListener('mousemove', function (e) {
      var r = stage.getBoundingClientRect(), x = e.clientX - r.left, y = e.clientY - r.top, text = '';
      (current && current.data.remarks || []).forEach(function (m) {
        if (!m.popup && x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h) text = m.text;
      });
      tip.hidden = !text;
      if (text) {
        tip.textContent = text;
        tip.style.left = px(e.clientX + 12);
        tip.style.top = px(e.clientY + 12);
      }
    });
    stage.addEventListener('mouseleave', function () { tip.hidden = true; });
  }

  // ---- start ----

  showComments(commentsShown);
  showRemarks(false);
  body.setAttribute('data-pages', String(order.length));
  body.setAttribute('data-config', typeof window.config === 'object' && window.config ? 'ok' : 'missing');
  var wanted = /^#page=([A-Za-z0-9{}_-]+)$/.exec(location.hash);
  var first = wanted && pagesData[wanted[1]] ? wanted[1] : null;
  if (!first) {
    var visible = order.filter(function (n) { return n.shown; });
    first = (visible[0] || order[0] || {}).id;
  }
  if (first) show(first, null);
  body.setAttribute('data-ready', 'true');
})();
