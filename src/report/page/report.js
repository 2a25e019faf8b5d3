// The report's views, drawn from the data embedded in the page: nothing is
// fetched, so the page works from the disk and offline.
(function () {
  "use strict";
  const started = performance.now();
  const D = JSON.parse(document.getElementById("report-data").textContent);
  const S = D.species;
  const n = S.length;

  // ---- Numbers and names ----
  const grouped = (v) => Math.round(v).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  const pct2 = (v) => (v <= 0 ? "0 %" : (Math.round(v * 10000) / 100).toFixed(2) + " %");
  const pct = (v) => (v <= 0 ? "0 %" : v < 0.001 ? "<0.1 %" : (Math.round(v * 1000) / 10).toFixed(1) + " %");
  function length(bases) {
    if (bases >= 1e6) return (bases / 1e6).toFixed(bases >= 1e7 ? 1 : 2) + " Mb";
    if (bases >= 1e3) return (bases / 1e3).toFixed(bases >= 1e4 ? 1 : 2) + " kb";
    return grouped(bases) + " bp";
  }
  const el = (id) => document.getElementById(id);
  function make(tag, attrs, text) {
    const e = document.createElement(tag);
    for (const k in attrs || {}) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  const label = (s) => S[s].id;

  // Each genome's sequences laid end to end in file order.
  for (const sp of S) {
    let at = 0;
    sp.offsets = sp.seqs.map((q) => { const o = at; at += q[1]; return o; });
    sp.length = at;
  }
  // The sequence holding a position along a genome, and the position on it.
  function place(s, at) {
    const sp = S[s];
    let lo = 0, hi = sp.offsets.length - 1;
    while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (sp.offsets[mid] <= at) lo = mid; else hi = mid - 1; }
    return { seq: lo, pos: at - sp.offsets[lo] };
  }

  // ---- Pairs ----
  // [a, b, shareA, shareB, share, identity or null, hits (-1 unknown), edges, blocks]
  const pairAt = new Map();
  D.pairs.forEach((p, k) => pairAt.set(p[0] * n + p[1], k));
  const pairOf = (a, b) => pairAt.get(Math.min(a, b) * n + Math.max(a, b));
  const hasIdentity = D.pairs.some((p) => p[5] !== null);

  // LEB128 numbers from base64, as the program packs them.
  function unpack(text) {
    const bin = atob(text), out = [];
    let value = 0, scale = 1;
    for (let i = 0; i < bin.length; i++) {
      const c = bin.charCodeAt(i);
      value += (c & 127) * scale;
      if (c & 128) { scale *= 128; } else { out.push(value); value = 0; scale = 1; }
    }
    return out;
  }
  const unzig = (v) => (v % 2 === 1 ? -(v + 1) / 2 : v / 2);
  const decoded = new Map();
  // A pair's segments {x0, x1, y0, y1, r} on a's and b's genomes, and its blocks.
  function pairData(k) {
    if (decoded.has(k)) return decoded.get(k);
    const v = unpack(D.segments[k]);
    const segs = [];
    let x = 0, y = 0;
    for (let i = 0; i + 4 < v.length; i += 5) {
      x += v[i];
      y += unzig(v[i + 2]);
      segs.push({ x0: x, x1: x + v[i + 1], y0: y, y1: y + unzig(v[i + 3]), r: v[i + 4] - 1 });
    }
    const w = unpack(D.blocks[k]);
    const blocks = [];
    x = 0; y = 0;
    for (let i = 0; i + 6 < w.length; i += 7) {
      x += unzig(w[i]);
      y += unzig(w[i + 2]);
      blocks.push({ x0: x, x1: x + w[i + 1], y0: y, y1: y + w[i + 3], strand: w[i + 4] - 1, edges: w[i + 5], letters: w[i + 6], n: blocks.length + 1 });
    }
    const data = { segs, blocks };
    decoded.set(k, data);
    return data;
  }

  // ---- Ticks: round steps in each sequence's own coordinates ----
  function niceStep(range, count) {
    const raw = Math.max(range / count, 1);
    const mag = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const f of [1, 2, 5, 10]) if (f * mag >= raw) return f * mag;
    return 10 * mag;
  }
  function tickText(pos, step) {
    if (pos === 0) return "0";
    let unit = 1, name = "bp";
    if (step >= 100000) { unit = 1e6; name = "Mb"; } else if (step >= 100) { unit = 1e3; name = "kb"; }
    let decimals = 0, scaled = step / unit;
    while (decimals < 6 && Math.abs(scaled - Math.round(scaled)) > 1e-9) { scaled *= 10; decimals++; }
    const text = (pos / unit).toFixed(decimals);
    return (unit === 1 ? grouped(pos) : text) + " " + name;
  }
  // An axis: a genome's sequences end to end in a chosen order, some drawn
  // reverse-complemented. Places along a genome in file order (as the data
  // hold them) are shown at places along its axis.
  function makeAxis(s, order, reversed) {
    const sp = S[s], start = new Array(sp.seqs.length);
    let at = 0;
    const pieces = order.map((q) => {
      start[q] = at;
      const piece = { seq: q, start: at, len: sp.seqs[q][1], rev: reversed[q] };
      at += piece.len;
      return piece;
    });
    return {
      s, pieces, reversed, total: at,
      // q: the sequence, when the place is a sequence's end.
      show(g, q) {
        if (q === undefined) q = place(s, g).seq;
        const pos = g - sp.offsets[q];
        return start[q] + (reversed[q] ? sp.seqs[q][1] - pos : pos);
      },
      at(d) {
        let lo = 0, hi = pieces.length - 1;
        while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (pieces[mid].start <= d) lo = mid; else hi = mid - 1; }
        const p = pieces[lo];
        return { seq: p.seq, pos: p.rev ? p.len - (d - p.start) : d - p.start, rev: p.rev };
      },
    };
  }
  const fileAxes = S.map((sp, s) => makeAxis(s, sp.seqs.map((_, q) => q), sp.seqs.map(() => false)));
  // Each sequence of s where most of its blocks' letters lie along x (the
  // letter-weighted median), drawn reversed when most of them run the other
  // way: a fragmented assembly lines up into one diagonal. A complete
  // genome keeps its file's strands, so that an inversion is drawn inverted.
  function axisAlong(s, blocks) {
    const turns = S[s].seqs.length > D.turnAbove;
    const sp = S[s], marks = sp.seqs.map(() => []);
    for (const b of blocks) marks[place(s, b.y0).seq].push([(b.x0 + b.x1) / 2, b.letters, b.strand]);
    const where = [], reversed = [];
    marks.forEach((m, q) => {
      reversed[q] = false;
      where[q] = Infinity;
      if (m.length === 0) return;
      m.sort((l, r) => l[0] - r[0]);
      const total = m.reduce((t, k) => t + k[1], 0);
      let below = 0;
      for (const k of m) { where[q] = k[0]; below += k[1]; if (below >= total / 2) break; }
      reversed[q] = turns && m.reduce((t, k) => t + (k[2] < 0 ? k[1] : 0), 0) > total / 2;
    });
    const order = sp.seqs.map((_, q) => q).sort((a, b) => (where[a] - where[b]) || a - b);
    return makeAxis(s, order, reversed);
  }

  // Ticks of an axis within [v0, v1) along it, `pixels` wide: {at (along
  // the axis), text}, in each sequence's own coordinates; none so close to
  // a sequence's end that its label would run into the next one's.
  function ticksOf(axis, v0, v1, count, pixels) {
    const step = niceStep(v1 - v0, count);
    const room = (40 / pixels) * (v1 - v0);
    const out = [];
    axis.pieces.forEach((piece, k) => {
      const start = piece.start, end = start + piece.len;
      if (end < v0 || start > v1) return;
      const a = Math.max(v0, start) - start, b = Math.min(v1, end) - start;
      const lo = piece.rev ? piece.len - b : a, hi = piece.rev ? piece.len - a : b;
      for (let p = Math.max(0, Math.ceil(lo / step) * step); p <= hi && out.length < 200; p += step) {
        const at = piece.rev ? end - p : start + p;
        if (at > end - room && at > start && k + 1 < axis.pieces.length) continue;
        out.push({ at, text: tickText(p, step) });
      }
    });
    return out.sort((l, r) => l.at - r.at);
  }

  // ---- Colours ----
  function ramp(t) {
    const stops = [[255, 255, 204], [65, 182, 196], [37, 52, 148]];
    t = Math.min(1, Math.max(0, t));
    const u = t < 0.5 ? t * 2 : (t - 0.5) * 2, lo = stops[t < 0.5 ? 0 : 1], hi = stops[t < 0.5 ? 1 : 2];
    return "rgb(" + lo.map((c, i) => Math.round(c + (hi[i] - c) * u)).join(",") + ")";
  }
  const SAME = "#2166ac", OPPOSITE = "#d6402b", UNKNOWN = "#7b6fb0";
  const strandColour = (r) => (r > 0 ? SAME : r < 0 ? OPPOSITE : UNKNOWN);

  // A canvas sized in CSS pixels, drawn at the screen's resolution.
  function sized(canvas, w, h) {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(w * ratio);
    canvas.height = Math.round(h * ratio);
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    const g = canvas.getContext("2d");
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    return g;
  }

  // ---- Views ----
  const views = {};
  let current = null;
  function show(name) {
    for (const b of document.querySelectorAll("#tabs button")) b.classList.toggle("on", b.dataset.view === name);
    for (const v of document.querySelectorAll(".view")) v.classList.toggle("on", v.id === "view-" + name);
    current = name;
    if (views[name] && views[name].draw) views[name].draw();
    document.body.dataset.view = name;
  }
  for (const b of document.querySelectorAll("#tabs button")) b.addEventListener("click", () => show(b.dataset.view));

  el("title").textContent = "Trelvik report: " + (n <= 4 ? S.map((s) => s.id).join(", ") : n + " genomes") +
    ", " + grouped(D.pairs.length) + (D.pairs.length === 1 ? " pair" : " pairs");

  // ---- Overview ----
  (function overview() {
    const t = el("species-table");
    const head = make("tr");
    for (const [h, num] of [["Species", 0], ["Name", 0], ["Sequences", 1], ["Length", 1], ["Nodes", 1], ["Edges", 1], ["In blocks with all others", 1]])
      head.appendChild(make("th", num ? { class: "n" } : {}, h));
    const thead = make("thead"); thead.appendChild(head); t.appendChild(thead);
    const body = make("tbody");
    for (const sp of S) {
      const tr = make("tr");
      const cells = [[sp.id], [sp.name], [grouped(sp.seqs.length), 1], [length(sp.length), 1], [grouped(sp.nodes), 1],
        [grouped(sp.edges), 1], [n > 1 ? pct(sp.length > 0 ? sp.core / sp.length : 0) : "\u2013", 1]];
      for (const [text, num] of cells) tr.appendChild(make("td", num ? { class: "n" } : {}, text));
      body.appendChild(tr);
    }
    t.appendChild(body);
    el("species-note").textContent = "In blocks with all others: the share of a genome's letters that lie in synteny blocks with every other genome at once (blocks of at least " +
      grouped(D.minLength) + " aligned letters, gaps of up to " + grouped(D.maxGap) + " letters bridged, as trelvik-view blocks finds them).";
    el("run-line").textContent = "Programs: trelvik, trelvik-align and trelvik-view " + D.version +
      " (one version for all). Strands kept apart: " + (D.distinct ? "yes" : "no") + ". Hit counts: " +
      (D.hasHits ? "from the HCE counts file" : "none written by the run") + ".";
    // How the pairs were aligned, from the pairs table: one line when all agree.
    const made = el("made-lines");
    const rowed = D.aligners.reduce((t, v) => t + v[1], 0);
    function madeLines(what, values) {
      const pairName = (k) => S[D.pairs[k][0]].id + " \u00d7 " + S[D.pairs[k][1]].id;
      if (values.length === 1) {
        made.appendChild(make("li", {}, what + ": " + (values[0][0] || "none") + (rowed === D.pairs.length && rowed > 1 ? " (every pair)" : "")));
        return;
      }
      const li = make("li", {}, what + ", " + values.length + " different:");
      const sub = make("ul");
      for (const [value, count, some] of values)
        sub.appendChild(make("li", {}, (value || "none") + " \u2014 " + grouped(count) + (count === 1 ? " pair: " : " pairs: ") +
          some.map(pairName).join(", ") + (count > some.length ? ", \u2026" : "")));
      li.appendChild(sub);
      made.appendChild(li);
    }
    if (!D.pairsTable) {
      made.appendChild(make("li", {}, "The aligner and the alignment options: not known, the run has no pairs table of trelvik-align beside its hits list."));
    } else {
      if (rowed > 0) { madeLines("Aligner", D.aligners); madeLines("Alignment options", D.options); }
      if (rowed < D.pairs.length)
        made.appendChild(make("li", {}, grouped(D.pairs.length - rowed) + " of " + grouped(D.pairs.length) +
          " pairs have no row in the pairs table " + D.pairsTable + ": no identity."));
    }
    el("config-name").textContent = "Configuration file " + D.config;
    el("config-text").textContent = D.configText;
  })();

  // ---- Matrix of every pair, ordered by the tree ----
  views.matrix = (function () {
    const canvas = el("matrix"), tip = el("tip");
    const order = D.tree.order.length === n ? D.tree.order : S.map((_, i) => i);
    const rowOf = new Array(n);
    order.forEach((s, r) => (rowOf[s] = r));
    let mode = hasIdentity ? "identity" : "share", layout = null;
    const choice = el("identity-choice");
    if (hasIdentity) {
      choice.querySelector("input").checked = true;
    } else {
      choice.querySelector("input").disabled = true;
      choice.title = "No identities in this run: trelvik-align's pairs table gives them";
      choice.style.color = "#999";
    }
    for (const input of document.querySelectorAll("input[name=shade]"))
      input.addEventListener("change", () => { mode = input.value; note(); draw(); });
    // Shades span the values the pairs take, so that close genomes still differ.
    function scale() {
      // Pairs with nothing aligned are grey, outside the scale.
      const values = D.pairs.map(valueOf).filter((v) => v !== null && v > 0);
      if (values.length === 0) return [0, 1];
      const lo = Math.min(...values), hi = Math.max(...values);
      return hi - lo < 0.002 ? [Math.max(0, hi - 0.01), Math.max(hi, 0.01)] : [lo, hi];
    }
    function valueOf(p) { return mode === "identity" ? p[5] : p[4]; }
    function draw() {
      const began = performance.now();
      const cell = Math.max(9, Math.min(90, Math.floor(640 / Math.max(n, 1))));
      const font = Math.min(12, cell - 1);
      const g0 = canvas.getContext("2d");
      g0.font = font + "px DejaVu Sans, Arial, sans-serif";
      let widest = 0;
      for (const sp of S) widest = Math.max(widest, g0.measureText(sp.id.length > 24 ? sp.id.slice(0, 23) + "\u2026" : sp.id).width);
      const treeW = n > 2 ? Math.min(220, 110 + n) : 40;
      // Column labels slanted while they have room side by side, upright in narrow cells.
      const upright = cell < 16;
      const left = treeW + widest + 10, top = widest * (upright ? 1 : 0.75) + 16;
      const side = cell * n;
      const g = sized(canvas, left + side + 20, top + side + 20);
      g.font = font + "px DejaVu Sans, Arial, sans-serif";
      layout = { cell, left, top, side };
      const [lo, hi] = scale();
      for (let r = 0; r < n; r++) {
        for (let c = 0; c < n; c++) {
          const a = order[r], b = order[c];
          if (a === b) { g.fillStyle = "#d9d9d9"; } else {
            const v = valueOf(D.pairs[pairOf(a, b)]);
            g.fillStyle = v === null ? "#f2f2f2" : v <= 0 ? "#eeeeee" : ramp((v - lo) / (hi - lo));
          }
          g.fillRect(left + c * cell, top + r * cell, cell, cell);
        }
      }
      if (cell >= 14) {
        g.strokeStyle = "#ffffff"; g.lineWidth = 1;
        for (let k = 0; k <= n; k++) {
          g.beginPath(); g.moveTo(left, top + k * cell); g.lineTo(left + side, top + k * cell); g.stroke();
          g.beginPath(); g.moveTo(left + k * cell, top); g.lineTo(left + k * cell, top + side); g.stroke();
        }
      }
      // Figures in cells wide enough for them.
      if (cell >= 34) {
        g.textAlign = "center"; g.textBaseline = "middle";
        g.font = (cell >= 60 ? 13 : 9) + "px DejaVu Sans, Arial, sans-serif";
        for (let r = 0; r < n; r++) for (let c = 0; c < n; c++) {
          if (order[r] === order[c]) continue;
          const v = valueOf(D.pairs[pairOf(order[r], order[c])]);
          if (v === null) continue;
          g.fillStyle = (v - lo) / (hi - lo) > 0.55 ? "#fff" : "#222";
          g.fillText(pct(v), left + (c + 0.5) * cell, top + (r + 0.5) * cell);
        }
        g.font = font + "px DejaVu Sans, Arial, sans-serif";
      }
      // Labels: every genome, rows at the left, columns slanted above.
      g.fillStyle = "#222"; g.textBaseline = "middle";
      const short = (s) => (S[s].id.length > 24 ? S[s].id.slice(0, 23) + "\u2026" : S[s].id);
      for (let r = 0; r < n; r++) {
        g.textAlign = "right";
        g.fillText(short(order[r]), left - 5, top + (r + 0.5) * cell);
        g.save();
        g.translate(left + (r + 0.5) * cell, top - 5);
        g.rotate(upright ? -Math.PI / 2 : -Math.PI / 4);
        g.textAlign = "left";
        g.fillText(short(order[r]), 0, 0);
        g.restore();
      }
      // The tree at the left, leaves at their rows, each node as far from
      // the root as its branches take it; a leaf short of the labels is
      // dotted to them.
      const joins = D.tree.joins, depth = D.tree.depth;
      if (joins.length > 0 && depth.length === n + joins.length) {
        const deepest = Math.max(...depth.slice(0, n), 1e-9);
        const treeRight = left - widest - 10, treeLeft = 8;
        const x = depth.map((d) => treeLeft + (treeRight - treeLeft) * (d / deepest)), y = new Array(n + joins.length);
        for (let s = 0; s < n; s++) y[s] = top + (rowOf[s] + 0.5) * cell;
        g.strokeStyle = "#555"; g.lineWidth = 1;
        joins.forEach(([l, r], k) => {
          const at = n + k;
          y[at] = (y[l] + y[r]) / 2;
          g.beginPath();
          g.moveTo(x[l], y[l]); g.lineTo(x[at], y[l]); g.lineTo(x[at], y[r]); g.lineTo(x[r], y[r]);
          g.stroke();
        });
        g.strokeStyle = "#aaa"; g.setLineDash([2, 3]);
        for (let s = 0; s < n; s++) {
          if (x[s] >= treeRight - 2) continue;
          g.beginPath(); g.moveTo(x[s] + 2, y[s]); g.lineTo(treeRight, y[s]); g.stroke();
        }
        g.setLineDash([]);
        // A scale bar in the distance's own units, above the tree.
        const step = niceDistance(deepest / 3), barW = (treeRight - treeLeft) * (step / deepest);
        if (top >= 24 && barW >= 8) {
          g.strokeStyle = "#333"; g.fillStyle = "#333";
          g.beginPath(); g.moveTo(treeLeft, top - 10); g.lineTo(treeLeft + barW, top - 10); g.stroke();
          g.textAlign = "left"; g.textBaseline = "bottom";
          g.font = "10px DejaVu Sans, Arial, sans-serif";
          g.fillText(String(step), treeLeft, top - 13);
          g.font = font + "px DejaVu Sans, Arial, sans-serif";
        }
      }
      canvas.dataset.treeOrder = order.map((s) => S[s].id).join(",");
      const clade = S.map((sp) => sp.id);
      for (const [l, r] of joins) clade.push("(" + clade[l] + "," + clade[r] + ")");
      canvas.dataset.tree = clade[clade.length - 1];
      canvas.dataset.shade = mode;
      canvas.dataset.cells = String(n * n);
      canvas.dataset.layout = [left, top, cell].join(" ");
      canvas.dataset.drawMs = String(Math.round(performance.now() - began));
      legend(lo, hi);
    }
    function legend(lo, hi) {
      const box = el("matrix-legend");
      box.textContent = "";
      const c = make("canvas");
      const g = sized(c, 160, 12);
      for (let k = 0; k < 160; k++) { g.fillStyle = ramp(k / 159); g.fillRect(k, 0, 1, 12); }
      box.appendChild(make("span", {}, pct(lo)));
      box.appendChild(c);
      box.appendChild(make("span", {}, pct(hi)));
    }
    // Round steps of a distance for the tree's scale bar.
    function niceDistance(v) {
      if (!(v > 0)) return 1;
      const mag = Math.pow(10, Math.floor(Math.log10(v)));
      for (const f of [5, 2, 1]) if (f * mag <= v) return +(f * mag).toPrecision(1);
      return +mag.toPrecision(1);
    }
    function note() {
      const what = mode === "identity"
        ? "Identity: identical letters over the columns of the pair's hits of primary alignments (the indel letters inside a hit counted as columns), from trelvik-align's pairs table (" + D.pairsTable + ", as trelvik-view pairs gives it). "
        : D.pairsTable
          ? "Aligned share: the letters of each genome inside the pair's alignments (from the pairs table " + D.pairsTable + "), the smaller count over the smaller genome's length. "
          : "Aligned share: the letters of each genome covered by the pair's hits (each once), the smaller count over the smaller genome's length. ";
      const tree = D.tree.method === "nj"
        ? "Rows and columns follow the tree at the left: neighbour-joining on 1 \u2212 identity, the tree of trelvik-view tree (tree.nwk), rooted at the midpoint of the longest path between two genomes, branch lengths to scale. "
        : "Rows and columns follow the tree at the left: average linkage (UPGMA) on 1 \u2212 " + (hasIdentity ? "identity" : "aligned share") +
          (D.pairsTable ? ". " : ", since the run has no pairs table of trelvik-align, which gives the identities that the neighbour-joining tree of trelvik-view tree is built on. ");
      el("matrix-note").textContent = what + tree + "Point at a cell for its figures; click it to open the pair.";
    }
    note();
    function cellAt(ev) {
      if (!layout) return null;
      const box = canvas.getBoundingClientRect();
      const c = Math.floor((ev.clientX - box.left - layout.left) / layout.cell);
      const r = Math.floor((ev.clientY - box.top - layout.top) / layout.cell);
      if (r < 0 || c < 0 || r >= n || c >= n) return null;
      return { a: order[r], b: order[c] };
    }
    canvas.addEventListener("mousemove", (ev) => {
      const at = cellAt(ev);
      if (!at || at.a === at.b) { tip.hidden = true; canvas.style.cursor = "default"; return; }
      const p = D.pairs[pairOf(at.a, at.b)];
      const [a, b] = [p[0], p[1]];
      tip.textContent = "";
      tip.appendChild(make("b", {}, label(a) + " \u00d7 " + label(b)));
      const lines = [
        "identity " + (p[5] === null ? "not known" : pct2(p[5])),
        "aligned share " + pct(p[4]) + " (" + label(a) + " " + pct(p[2]) + ", " + label(b) + " " + pct(p[3]) + ")",
        (p[6] >= 0 ? grouped(p[6]) + " hits, " : "") + grouped(p[7]) + " edges, " + grouped(p[8]) + " blocks",
        "click: dot plot and blocks"];
      for (const line of lines) { tip.appendChild(make("br")); tip.appendChild(document.createTextNode(line)); }
      tip.style.left = Math.min(ev.clientX + 14, window.innerWidth - 370) + "px";
      tip.style.top = ev.clientY + 14 + "px";
      tip.hidden = false;
      canvas.style.cursor = "pointer";
    });
    canvas.addEventListener("mouseleave", () => (tip.hidden = true));
    canvas.addEventListener("click", (ev) => {
      const at = cellAt(ev);
      if (!at || at.a === at.b) return;
      tip.hidden = true;
      views.pair.open(Math.min(at.a, at.b), Math.max(at.a, at.b));
    });
    return { draw };
  })();

  // ---- A pair: dot plot and blocks ----
  views.pair = (function () {
    const canvas = el("dotplot"), selX = el("pair-x"), selY = el("pair-y");
    const W = 760, H = 700, M = { left: 92, right: 14, top: 14, bottom: 62 };
    const PW = W - M.left - M.right, PH = H - M.top - M.bottom;
    let xs = 0, ys = Math.min(1, n - 1), data = null, win = null, drag = null, chosen = null, hover = null;
    let ax = fileAxes[0], ay = fileAxes[ys], alongX = true;
    let sortKey = "x0", sortUp = true;
    for (const sel of [selX, selY]) S.forEach((sp, i) => sel.appendChild(make("option", { value: i }, sp.id)));
    selX.addEventListener("change", () => open(+selX.value, +selY.value));
    selY.addEventListener("change", () => open(+selX.value, +selY.value));
    el("pair-swap").addEventListener("click", () => open(ys, xs));
    el("dot-reset").addEventListener("click", () => { whole(); draw(); });
    el("y-along").addEventListener("change", () => { alongX = el("y-along").checked; load(); whole(); tableRows(); draw(); });
    // Segments and blocks with x on species xs, whichever way they were
    // packed, placed on the axes; each block keeps its own coordinates
    // (src) for the table.
    function load() {
      chosen = null;
      el("pair-figures").textContent = "";
      ax = fileAxes[xs];
      ay = fileAxes[ys];
      if (xs === ys) { data = { segs: [], blocks: [] }; return; }
      const p = D.pairs[pairOf(xs, ys)];
      el("pair-figures").textContent = S[p[0]].id + " \u00d7 " + S[p[1]].id + ": aligned share " + pct(p[4]) + " (" +
        S[p[0]].id + " " + pct(p[2]) + ", " + S[p[1]].id + " " + pct(p[3]) + "), identity " + (p[5] === null ? "not known" : pct2(p[5])) +
        ", " + (p[6] >= 0 ? grouped(p[6]) + " hits, " : "") + grouped(p[7]) + " edges, " + grouped(p[8]) + " blocks; " +
        "lines join hits on one diagonal up to " + length(D.joinGap) + " apart.";
      const raw = pairData(pairOf(xs, ys));
      const segs = xs < ys ? raw.segs : raw.segs.map((s) => ({ x0: s.y0, x1: s.y1, y0: s.x0, y1: s.x1, r: s.r }));
      const blocks = xs < ys ? raw.blocks
        : raw.blocks.map((b) => ({ x0: b.y0, x1: b.y1, y0: b.x0, y1: b.x1, strand: b.strand, edges: b.edges, letters: b.letters, n: b.n }));
      if (alongX) ay = axisAlong(ys, blocks);
      // A reversed sequence turns its hits round: colours follow the strand as drawn.
      data = {
        segs: segs.map((s) => {
          const q = place(ys, Math.min(s.y0, s.y1)).seq, flip = ay.reversed[q] ? -1 : 1;
          return { x0: s.x0, x1: s.x1, y0: ay.show(s.y0, q), y1: ay.show(s.y1, q), r: s.r * flip };
        }),
        blocks: blocks.map((b) => {
          const q = place(ys, b.y0).seq, d0 = ay.show(b.y0, q), d1 = ay.show(b.y1, q);
          return { x0: b.x0, x1: b.x1, y0: Math.min(d0, d1), y1: Math.max(d0, d1), n: b.n, src: b };
        }),
      };
    }
    function whole() { win = { x0: 0, x1: Math.max(ax.total, 1), y0: 0, y1: Math.max(ay.total, 1) }; }
    function open(x, y) {
      xs = x; ys = y;
      selX.value = String(x); selY.value = String(y);
      load(); whole();
      tableRows();
      show("pair");
    }
    const px = (v) => M.left + ((v - win.x0) / (win.x1 - win.x0)) * PW;
    const py = (v) => M.top + PH - ((v - win.y0) / (win.y1 - win.y0)) * PH;
    const fromPx = (x, y) => ({ x: win.x0 + ((x - M.left) / PW) * (win.x1 - win.x0), y: win.y0 + ((M.top + PH - y) / PH) * (win.y1 - win.y0) });
    function draw() {
      if (!data) { load(); whole(); tableRows(); }
      const g = sized(canvas, W, H);
      g.fillStyle = "#fff"; g.fillRect(0, 0, W, H);
      g.save();
      g.beginPath(); g.rect(M.left, M.top, PW, PH); g.clip();
      // Sequence ends.
      g.strokeStyle = "#bbbbbb"; g.lineWidth = 1;
      for (const p of ax.pieces.slice(1)) { const x = px(p.start); g.beginPath(); g.moveTo(x, M.top); g.lineTo(x, M.top + PH); g.stroke(); }
      for (const p of ay.pieces.slice(1)) { const y = py(p.start); g.beginPath(); g.moveTo(M.left, y); g.lineTo(M.left + PW, y); g.stroke(); }
      if (chosen) {
        g.fillStyle = "rgba(255, 200, 40, 0.25)"; g.strokeStyle = "#d89b00"; g.lineWidth = 1.5;
        const x = px(chosen.x0), y = py(chosen.y1), w = px(chosen.x1) - x, h = py(chosen.y0) - y;
        g.fillRect(x, y, w, h); g.strokeRect(x, y, w, h);
      }
      g.lineWidth = 1.6; g.lineCap = "round";
      for (const r of [1, 0, -1]) {
        g.strokeStyle = strandColour(r);
        g.beginPath();
        for (const s of data.segs) {
          if (s.r !== r || s.x1 < win.x0 || s.x0 > win.x1 || Math.max(s.y0, s.y1) < win.y0 || Math.min(s.y0, s.y1) > win.y1) continue;
          const x0 = px(s.x0), y0 = py(s.y0);
          let x1 = px(s.x1), y1 = py(s.y1);
          if (Math.abs(x1 - x0) < 0.8 && Math.abs(y1 - y0) < 0.8) { x1 = x0 + 0.8; y1 = y0 - 0.8 * r; }
          g.moveTo(x0, y0); g.lineTo(x1, y1);
        }
        g.stroke();
      }
      if (drag && drag.box) {
        g.strokeStyle = "#333"; g.setLineDash([4, 3]); g.lineWidth = 1;
        g.strokeRect(Math.min(drag.x, drag.cx), Math.min(drag.y, drag.cy), Math.abs(drag.cx - drag.x), Math.abs(drag.cy - drag.y));
        g.setLineDash([]);
      }
      g.restore();
      g.strokeStyle = "#666"; g.lineWidth = 1; g.strokeRect(M.left, M.top, PW, PH);
      // Ticks in each sequence's own coordinates.
      g.fillStyle = "#333"; g.font = "10px DejaVu Sans, Arial, sans-serif";
      const tx = ticksOf(ax, win.x0, win.x1, 6, PW), ty = ticksOf(ay, win.y0, win.y1, 6, PH);
      g.textAlign = "center"; g.textBaseline = "top";
      for (const t of tx) {
        const x = px(t.at); g.beginPath(); g.moveTo(x, M.top + PH); g.lineTo(x, M.top + PH + 4); g.stroke();
        g.fillText(t.text, x, M.top + PH + 6);
      }
      g.textAlign = "right"; g.textBaseline = "middle";
      for (const t of ty) {
        const y = py(t.at); g.beginPath(); g.moveTo(M.left - 4, y); g.lineTo(M.left, y); g.stroke();
        g.fillText(t.text, M.left - 6, y);
      }
      // Names of the sequences in view, then of the genomes.
      g.font = "11px DejaVu Sans, Arial, sans-serif"; g.fillStyle = "#555";
      g.textAlign = "center"; g.textBaseline = "top";
      const names = (axis, v0, v1) => axis.pieces.map((p) => [S[axis.s].seqs[p.seq][0] + (p.rev ? " \u2212" : ""), p.start, p.start + p.len])
        .filter((q) => q[2] > v0 && q[1] < v1).map((q) => [q[0], (Math.max(q[1], v0) + Math.min(q[2], v1)) / 2, Math.min(q[2], v1) - Math.max(q[1], v0)]);
      for (const [name, mid, span] of names(ax, win.x0, win.x1))
        if (span / (win.x1 - win.x0) * PW > 60) g.fillText(name, px(mid), M.top + PH + 22);
      g.font = "bold 12px DejaVu Sans, Arial, sans-serif"; g.fillStyle = "#222";
      g.fillText(S[xs].id + (S[xs].name && S[xs].name !== S[xs].id ? " (" + S[xs].name + ")" : ""), M.left + PW / 2, M.top + PH + 40);
      g.save();
      g.translate(14, M.top + PH / 2); g.rotate(-Math.PI / 2);
      g.fillText(S[ys].id + (S[ys].name && S[ys].name !== S[ys].id ? " (" + S[ys].name + ")" : ""), 0, -6);
      g.font = "11px DejaVu Sans, Arial, sans-serif"; g.fillStyle = "#555";
      for (const [name, mid, span] of names(ay, win.y0, win.y1))
        if (span / (win.y1 - win.y0) * PH > 60) g.fillText(name, M.top + PH / 2 - py(mid), 8);
      g.restore();
      canvas.dataset.window = [win.x0, win.x1, win.y0, win.y1].map(Math.round).join(" ");
      canvas.dataset.ticksX = tx.map((t) => t.text).join("|");
      canvas.dataset.ticksY = ty.map((t) => t.text).join("|");
      el("dot-window").textContent = "In view: " + where(ax, win.x0) + " to " + where(ax, win.x1) + " \u00d7 " + where(ay, win.y0) + " to " + where(ay, win.y1);
      if (hover) el("dot-hover").textContent = hover;
    }
    function where(axis, at) {
      const p = axis.at(Math.max(0, Math.min(at, axis.total - 1)));
      const sp = S[axis.s];
      // The letter under the place: counted from the far end of a reversed sequence.
      const letter = p.rev ? Math.max(Math.ceil(p.pos) - 1, 0) : Math.floor(p.pos);
      return sp.id + " " + sp.seqs[p.seq][0] + (p.rev ? "\u2212" : "") + ":" + grouped(Math.min(letter + 1, sp.seqs[p.seq][1]));
    }
    function zoomTo(x0, x1, y0, y1) {
      const least = 50;
      if (x1 - x0 < least) { const m = (x0 + x1) / 2; x0 = m - least / 2; x1 = m + least / 2; }
      if (y1 - y0 < least) { const m = (y0 + y1) / 2; y0 = m - least / 2; y1 = m + least / 2; }
      win = { x0, x1, y0, y1 };
      draw();
    }
    const local = (ev) => { const b = canvas.getBoundingClientRect(); return { x: ev.clientX - b.left, y: ev.clientY - b.top }; };
    canvas.addEventListener("mousedown", (ev) => {
      const p = local(ev);
      drag = { x: p.x, y: p.y, cx: p.x, cy: p.y, pan: ev.shiftKey, box: false, win: Object.assign({}, win) };
      ev.preventDefault();
    });
    window.addEventListener("mousemove", (ev) => {
      if (!drag || current !== "pair") return;
      const p = local(ev);
      drag.cx = p.x; drag.cy = p.y;
      if (drag.pan) {
        const dx = ((p.x - drag.x) / PW) * (drag.win.x1 - drag.win.x0), dy = ((p.y - drag.y) / PH) * (drag.win.y1 - drag.win.y0);
        win = { x0: drag.win.x0 - dx, x1: drag.win.x1 - dx, y0: drag.win.y0 + dy, y1: drag.win.y1 + dy };
      } else {
        drag.box = Math.abs(p.x - drag.x) > 3 || Math.abs(p.y - drag.y) > 3;
      }
      draw();
    });
    window.addEventListener("mouseup", () => {
      if (!drag) return;
      const d = drag;
      drag = null;
      if (!d.pan && d.box && Math.abs(d.cx - d.x) > 5 && Math.abs(d.cy - d.y) > 5) {
        const a = fromPx(Math.min(d.x, d.cx), Math.max(d.y, d.cy)), b = fromPx(Math.max(d.x, d.cx), Math.min(d.y, d.cy));
        zoomTo(a.x, b.x, a.y, b.y);
      } else {
        draw();
      }
    });
    canvas.addEventListener("mousemove", (ev) => {
      const p = local(ev);
      if (p.x < M.left || p.x > M.left + PW || p.y < M.top || p.y > M.top + PH) return;
      const at = fromPx(p.x, p.y);
      hover = "Pointer: " + where(ax, at.x) + " \u00d7 " + where(ay, at.y);
      el("dot-hover").textContent = hover;
    });
    canvas.addEventListener("wheel", (ev) => {
      ev.preventDefault();
      const p = local(ev), at = fromPx(p.x, p.y);
      const f = ev.deltaY > 0 ? 1.25 : 0.8;
      zoomTo(at.x - (at.x - win.x0) * f, at.x + (win.x1 - at.x) * f, at.y - (at.y - win.y0) * f, at.y + (win.y1 - at.y) * f);
    }, { passive: false });
    canvas.addEventListener("dblclick", () => { whole(); draw(); });

    // The blocks table: sortable, filtered by length and strand.
    const columns = [
      ["n", "#", (b) => b.n], ["x0", "x sequence", null], ["xs", "start", null], ["xe", "end", null],
      ["y0", "y sequence", null], ["ys", "start", null], ["ye", "end", null],
      ["strand", "strand", (b) => b.strand], ["letters", "letters", (b) => b.letters], ["edges", "edges", (b) => b.edges]];
    el("block-min").addEventListener("input", tableRows);
    el("block-strand").addEventListener("change", tableRows);
    function sortValue(b, key) {
      if (key === "x0" || key === "xs" || key === "xe") return key === "xe" ? b.src.x1 : b.src.x0;
      if (key === "y0" || key === "ys" || key === "ye") return key === "ye" ? b.src.y1 : b.src.y0;
      return key === "n" ? b.n : b.src[key];
    }
    function tableRows() {
      const t = el("blocks-table");
      t.textContent = "";
      const head = make("tr");
      for (const [key, name] of columns) {
        const th = make("th", { class: key === "x0" || key === "y0" ? "" : "n", "data-key": key }, name);
        if (key === sortKey) th.classList.add(sortUp ? "up" : "down");
        th.addEventListener("click", () => { if (sortKey === key) sortUp = !sortUp; else { sortKey = key; sortUp = true; } tableRows(); });
        head.appendChild(th);
      }
      const thead = make("thead"); thead.appendChild(head); t.appendChild(thead);
      if (!data) return;
      const least = +el("block-min").value || 0, strand = el("block-strand").value;
      let rows = data.blocks.filter((b) => b.src.letters >= least && (strand === "all" || b.src.strand === +strand));
      rows.sort((l, r) => (sortValue(l, sortKey) - sortValue(r, sortKey)) * (sortUp ? 1 : -1) || l.n - r.n);
      const shown = rows.slice(0, 2000);
      const body = make("tbody");
      for (const b of shown) {
        const tr = make("tr"), f = b.src;
        const px0 = place(xs, f.x0), py0 = place(ys, f.y0);
        const cells = [b.n, S[xs].seqs[px0.seq][0], grouped(px0.pos), grouped(px0.pos + f.x1 - f.x0),
          S[ys].seqs[py0.seq][0], grouped(py0.pos), grouped(py0.pos + f.y1 - f.y0),
          f.strand > 0 ? "+" : f.strand < 0 ? "\u2212" : ".", grouped(f.letters), grouped(f.edges)];
        cells.forEach((c, i) => tr.appendChild(make("td", i === 1 || i === 4 ? {} : { class: "n" }, String(c))));
        if (chosen && chosen.n === b.n) tr.classList.add("chosen");
        tr.addEventListener("click", () => {
          chosen = b;
          for (const other of body.querySelectorAll("tr.chosen")) other.classList.remove("chosen");
          tr.classList.add("chosen");
          const mx = Math.max((b.x1 - b.x0) * 0.15, 500), my = Math.max((b.y1 - b.y0) * 0.15, 500);
          zoomTo(b.x0 - mx, b.x1 + mx, b.y0 - my, b.y1 + my);
        });
        body.appendChild(tr);
      }
      t.appendChild(body);
      el("blocks-title").textContent = "Blocks of " + S[xs].id + " and " + S[ys].id + ": " + grouped(rows.length) +
        (rows.length === data.blocks.length ? "" : " of " + grouped(data.blocks.length));
      el("blocks-note").textContent = (xs === ys ? "Pick two different genomes. " : "") +
        "As trelvik-view blocks finds them (at least " + grouped(D.minLength) + " aligned letters, gaps up to " + grouped(D.maxGap) +
        " bridged); positions 0-based, ends exclusive. Click a row to zoom the dot plot to its block." +
        (shown.length < rows.length ? " The first 2,000 rows are shown." : "");
    }
    return { draw, open };
  })();

  // ---- Synteny of genomes picked and ordered by hand ----
  views.synteny = (function () {
    const canvas = el("synteny"), add = el("add-genome");
    const order = D.tree.order.length === n ? D.tree.order : S.map((_, i) => i);
    let chosen = order.slice(0, Math.min(n, 5)), win = null, drag = null;
    const W = 1100, L = 130, R = 20, PW = W - L - R, TRACK = 40, BAND = 90;
    const longest = () => Math.max(1, ...chosen.map((s) => S[s].length));
    function whole() { win = { v0: 0, v1: longest() }; }
    el("add-button").addEventListener("click", () => {
      const s = +add.value;
      if (!Number.isNaN(s) && !chosen.includes(s)) { chosen.push(s); if (!win) whole(); draw(); }
    });
    el("syn-reset").addEventListener("click", () => { whole(); draw(); });
    function chips() {
      const box = el("chosen");
      box.textContent = "";
      chosen.forEach((s, k) => {
        const chip = make("span", { class: "chip" }, S[s].id);
        const up = make("button", { title: "move up" }, "\u2191"), down = make("button", { title: "move down" }, "\u2193"), drop = make("button", { title: "leave out" }, "\u00d7");
        up.disabled = k === 0; down.disabled = k === chosen.length - 1;
        up.addEventListener("click", () => { [chosen[k - 1], chosen[k]] = [chosen[k], chosen[k - 1]]; draw(); });
        down.addEventListener("click", () => { [chosen[k + 1], chosen[k]] = [chosen[k], chosen[k + 1]]; draw(); });
        drop.addEventListener("click", () => { chosen.splice(k, 1); draw(); });
        chip.append(up, down, drop);
        box.appendChild(chip);
      });
      add.textContent = "";
      for (const s of order) if (!chosen.includes(s)) add.appendChild(make("option", { value: s }, S[s].id));
      el("add-button").disabled = add.options.length === 0;
    }
    function draw() {
      if (!win) whole();
      chips();
      const count = chosen.length;
      const H = 30 + count * TRACK + Math.max(0, count - 1) * BAND + 40;
      const g = sized(canvas, W, H);
      g.fillStyle = "#fff"; g.fillRect(0, 0, W, H);
      const x = (v) => L + ((v - win.v0) / (win.v1 - win.v0)) * PW;
      const barY = (k) => 30 + k * (TRACK + BAND);
      g.save(); g.beginPath(); g.rect(L, 0, PW, H); g.clip();
      for (let k = 0; k + 1 < count; k++) {
        const a = chosen[k], b = chosen[k + 1];
        const raw = pairData(pairOf(a, b));
        const y0 = barY(k) + 14 + 18, y1 = barY(k + 1) - 2, mid = (y0 + y1) / 2;
        for (const pass of [1, -1, 0]) {
          for (const bl of raw.blocks) {
            if (bl.strand !== pass) continue;
            let [u0, u1, w0, w1] = a < b ? [bl.x0, bl.x1, bl.y0, bl.y1] : [bl.y0, bl.y1, bl.x0, bl.x1];
            if (Math.max(u1, w1) < win.v0 || Math.min(u0, w0) > win.v1) continue;
            let A0 = x(u0), A1 = Math.max(x(u1), A0 + 0.6), B0 = x(w0), B1 = Math.max(x(w1), B0 + 0.6);
            if (bl.strand < 0) [B0, B1] = [B1, B0];
            g.beginPath();
            g.moveTo(A0, y0); g.bezierCurveTo(A0, mid, B0, mid, B0, y1); g.lineTo(B1, y1);
            g.bezierCurveTo(B1, mid, A1, mid, A1, y0); g.closePath();
            g.fillStyle = bl.strand < 0 ? "rgba(232, 113, 10, 0.65)" : bl.strand > 0 ? "rgba(59, 117, 175, 0.4)" : "rgba(140, 140, 140, 0.4)";
            g.fill();
          }
        }
      }
      chosen.forEach((s, k) => {
        const y = barY(k);
        S[s].seqs.forEach((q, i) => {
          const o = S[s].offsets[i];
          const x0 = x(o), w = Math.max(x(o + q[1]) - x0, 0.5);
          g.fillStyle = i % 2 === 0 ? "#5f5f5f" : "#8a8a8a";
          g.fillRect(x0, y, w, 14);
          // The sequence's name inside its bar, where it fits.
          g.font = "9px DejaVu Sans, Arial, sans-serif"; g.textAlign = "left"; g.textBaseline = "middle";
          const from = Math.max(x0, L) + 4;
          if (g.measureText(q[0]).width + 8 < Math.min(x0 + w, L + PW) - from + 4) { g.fillStyle = "#fff"; g.fillText(q[0], from, y + 7.5); }
        });
      });
      g.restore();
      // Ticks outside the clip, so that those at the edges keep their labels.
      chosen.forEach((s, k) => {
        const y = barY(k);
        g.strokeStyle = "#666"; g.fillStyle = "#444"; g.font = "9px DejaVu Sans, Arial, sans-serif";
        g.textAlign = "center"; g.textBaseline = "top";
        const v0 = Math.max(0, win.v0), v1 = Math.min(S[s].length, win.v1);
        for (const t of ticksOf(fileAxes[s], v0, v1, 8, PW * (v1 - v0) / (win.v1 - win.v0))) {
          const tx = x(t.at);
          if (tx < L - 0.5 || tx > L + PW + 0.5) continue;
          g.beginPath(); g.moveTo(tx, y + 14); g.lineTo(tx, y + 18); g.stroke();
          g.fillText(t.text, tx, y + 19);
        }
      });
      g.textAlign = "right"; g.textBaseline = "middle";
      chosen.forEach((s, k) => {
        g.fillStyle = "#222"; g.font = "bold 12px DejaVu Sans, Arial, sans-serif";
        g.fillText(S[s].id.length > 16 ? S[s].id.slice(0, 15) + "\u2026" : S[s].id, L - 10, barY(k) + 5);
        g.fillStyle = "#555"; g.font = "10px DejaVu Sans, Arial, sans-serif";
        g.fillText(length(S[s].length), L - 10, barY(k) + 19);
      });
      g.textAlign = "left"; g.font = "11px DejaVu Sans, Arial, sans-serif";
      g.fillStyle = "rgba(59, 117, 175, 0.6)"; g.fillRect(L, H - 22, 20, 11);
      g.fillStyle = "#333"; g.fillText("same strand", L + 26, H - 16);
      g.fillStyle = "rgba(232, 113, 10, 0.75)"; g.fillRect(L + 120, H - 22, 20, 11);
      g.fillStyle = "#333"; g.fillText("inverted", L + 146, H - 16);
      g.fillText("Blocks of neighbouring genomes; sequences in file order, one scale for all.", L + 230, H - 16);
      canvas.dataset.window = Math.round(win.v0) + " " + Math.round(win.v1);
      canvas.dataset.genomes = chosen.map((s) => S[s].id).join(",");
      el("syn-window").textContent = "In view: " + length(Math.max(0, win.v0)) + " to " + length(win.v1) + " along each genome";
    }
    canvas.addEventListener("wheel", (ev) => {
      ev.preventDefault();
      const b = canvas.getBoundingClientRect();
      const at = win.v0 + ((ev.clientX - b.left - L) / PW) * (win.v1 - win.v0);
      const f = ev.deltaY > 0 ? 1.25 : 0.8;
      let v0 = at - (at - win.v0) * f, v1 = at + (win.v1 - at) * f;
      if (v1 - v0 < 100) { v0 = at - 50; v1 = at + 50; }
      win = { v0, v1 };
      draw();
    }, { passive: false });
    canvas.addEventListener("mousedown", (ev) => { drag = { x: ev.clientX, win: Object.assign({}, win) }; ev.preventDefault(); });
    window.addEventListener("mousemove", (ev) => {
      if (!drag || current !== "synteny") return;
      const d = ((ev.clientX - drag.x) / PW) * (drag.win.v1 - drag.win.v0);
      win = { v0: drag.win.v0 - d, v1: drag.win.v1 - d };
      draw();
    });
    window.addEventListener("mouseup", () => (drag = null));
    return { draw };
  })();

  // ---- Files ----
  (function files() {
    const t = el("files-table");
    const head = make("tr");
    for (const [h, c] of [["File", ""], ["Size", "n"], ["What reads it", ""]]) head.appendChild(make("th", c ? { class: c } : {}, h));
    const thead = make("thead"); thead.appendChild(head); t.appendChild(thead);
    const body = make("tbody");
    for (const [path, bytes, readBy] of D.files) {
      const tr = make("tr");
      const td = make("td");
      td.appendChild(make("a", { href: path.split("/").map(encodeURIComponent).join("/") }, path));
      tr.appendChild(td);
      tr.appendChild(make("td", { class: "n" }, path.endsWith("/") ? "" : length(bytes).replace(" bp", " B").replace(" kb", " kB").replace(" Mb", " MB")));
      tr.appendChild(make("td", {}, readBy));
      body.appendChild(tr);
    }
    t.appendChild(body);
  })();

  show(n > 1 ? "overview" : "overview");
  document.body.dataset.ready = String(Math.round(performance.now() - started));
})();
