// The 3D view of grovet's page, drawn with the inlined 3Dmol.js from the
// JSON of #viewer-data: the mapped chains as a cartoon, the SDPs and the top
// columns as sticks, the ligands. A pointer over a residue names it; a click
// ties the residue to its table rows and alignment column, and a click on a
// row turns the view to the row's residue. The tables hold every value shown.
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('viewer-data').textContent);
  var box = document.getElementById('viewer');
  var message = document.getElementById('viewer-message');
  var card = document.getElementById('viewer-card');
  var chooser = document.getElementById('viewer-colour');
  var legend = document.getElementById('viewer-legend');
  var kLowConfidence = 70;

  function webglAvailable() {
    try {
      var canvas = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (canvas.getContext('webgl2') || canvas.getContext('webgl')));
    } catch (e) {
      return false;
    }
  }

  function withoutViewer(why) {
    box.style.display = 'none';
    chooser.disabled = true;
    message.className = 'outcome';
    message.textContent = why + ' Every value the view would show is in the tables of this page.';
    document.body.setAttribute('data-viewer', 'absent');
  }

  if (typeof $3Dmol === 'undefined' || !webglAvailable()) {
    withoutViewer('This browser draws no WebGL, so the 3D view of the structure is not shown.');
    return;
  }

  // Residues by "chain:number:insertion" (as the model's atoms name them) and by column.
  var byKey = {};
  var byColumn = {};
  var mappedChains = [];
  data.residues.forEach(function (r) {
    byKey[r.chain + ':' + r.number + ':' + r.insertion] = r;
    byColumn[r.column] = r;
    if (mappedChains.indexOf(r.chain) < 0) mappedChains.push(r.chain);
  });
  var ligandNames = {};
  data.ligands.forEach(function (name) { ligandNames[name] = true; });

  function residueOf(atom) {
    var insertion = atom.icode && atom.icode !== ' ' ? atom.icode : '';
    var r = byKey[atom.chain + ':' + atom.resi + ':' + insertion];
    return r && r.name === atom.resn ? r : null;
  }
  function marked(r) { return r && (r.sdp || r.top); }
  function lowConfidence(r) { return r && r.confidence !== undefined && r.confidence !== null && r.confidence < kLowConfidence; }

  // Score colours: white for the least telling value of the run, dark red for the most.
  var ranges = {};
  (data.scores || []).forEach(function (score) {
    var low = Infinity, high = -Infinity;
    data.residues.forEach(function (r) {
      var v = r[score];
      if (v === null || v === undefined) return;
      low = Math.min(low, v);
      high = Math.max(high, v);
    });
    ranges[score] = { low: low, high: high };
  });
  function telling(score, v) {
    var range = ranges[score];
    if (v === null || v === undefined || !isFinite(range.low)) return null;
    var t = range.high > range.low ? (v - range.low) / (range.high - range.low) : 0.5;
    // A rank of 1 and a harmony of 0 tell the groups apart best.
    return score === 'mi_z' ? t : 1 - t;
  }
  function hex(colour) { return parseInt(colour.slice(1), 16); }
  function blend(t) {
    var r = Math.round(255 - t * (255 - 165)), g = Math.round(255 - t * (255 - 15)), b = Math.round(255 - t * (255 - 21));
    return (r << 16) | (g << 8) | b;
  }
  function groupColour(r) {
    var g = data.groups[r.group];
    return g ? hex(g.colour) : 0x999999;
  }
  function colourOf(mode, r, forStick) {
    if (!r) return 0xdddddd;
    if (mode === 'group') return forStick ? groupColour(r) : lowConfidence(r) ? 0xf4a582 : 0xdddddd;
    var t = telling(mode, r[mode]);
    return t === null ? 0xbbbbbb : blend(t);
  }

  var viewer = $3Dmol.createViewer(box, { backgroundColor: 'white' });
  if (!viewer) {
    withoutViewer('The browser could not start WebGL, so the 3D view of the structure is not shown.');
    return;
  }
  viewer.addModel(data.model, data.format);
  var picked = null;

  function swatch(colour, text) {
    var item = document.createElement('span');
    var box = document.createElement('span');
    box.className = 'swatch';
    box.style.background = colour;
    box.style.border = '1px solid #999';
    item.style.display = 'block';
    item.appendChild(box);
    item.appendChild(document.createTextNode(text + ' '));
    return item;
  }
  function hexText(colour) { return '#' + ('00000' + colour.toString(16)).slice(-6); }

  // What the colours mean: the groups, or the score's range from white to dark red.
  function showLegend(mode) {
    legend.textContent = '';
    if (mode === 'group') {
      data.groups.forEach(function (g) { legend.appendChild(swatch(g.colour, g.name)); });
      if (data.residues.some(lowConfidence)) legend.appendChild(swatch('#f4a582', 'pLDDT below 70'));
      return;
    }
    var range = ranges[mode];
    if (!isFinite(range.low)) {
      legend.textContent = 'No residue on the structure has a ' + mode + '.';
      return;
    }
    var best = mode === 'mi_z' ? range.high : range.low, worst = mode === 'mi_z' ? range.low : range.high;
    legend.appendChild(swatch(hexText(blend(0)), mode + ' ' + worst));
    legend.appendChild(swatch(hexText(blend(1)), mode + ' ' + best + ' (tells the groups apart best)'));
  }

  function isLigand(atom) { return !!ligandNames[atom.resn] && !residueOf(atom); }

  function restyle() {
    var mode = chooser.value;
    viewer.setStyle({}, { cartoon: { color: 0xf2f2f2, thickness: 0.2 } });
    viewer.setStyle({ chain: mappedChains }, {
      cartoon: { colorfunc: function (atom) { return colourOf(mode, residueOf(atom), false); } }
    });
    viewer.addStyle({ predicate: function (atom) { return marked(residueOf(atom)); } }, {
      stick: { radius: 0.3, colorfunc: function (atom) { return colourOf(mode, residueOf(atom), true); } }
    });
    if (picked)
      viewer.addStyle({ predicate: function (atom) { return residueOf(atom) === picked; } },
                      { stick: { radius: 0.45, color: 0xffd000 } });
    viewer.setStyle({ predicate: isLigand }, { stick: { radius: 0.25, colorscheme: 'magentaCarbon' } });
    viewer.render();
    showLegend(mode);
    document.body.setAttribute('data-viewer-colour', mode);
  }

  function residueText(r) {
    var parts = ['chain ' + r.chain + ' ' + r.name + ' ' + r.number + r.insertion, 'column ' + r.column,
                 'reference ' + r.reference];
    if (r.sdp) parts.push('SDP');
    if (r.specificity_rank) parts.push('specificity rank ' + r.specificity_rank);
    if (r.mi_z !== null && r.mi_z !== undefined) parts.push('mi_z ' + r.mi_z.toFixed(2));
    if (r.harmony !== undefined) parts.push('harmony ' + r.harmony.toFixed(3));
    if (r.confidence !== undefined && r.confidence !== null)
      parts.push('pLDDT ' + r.confidence.toFixed(1) + (lowConfidence(r) ? ' (low)' : ''));
    return parts.join('; ');
  }

  function showCard(r) {
    card.textContent = residueText(r);
    var logo = document.getElementById('logo-' + r.column);
    if (logo) card.appendChild(logo.cloneNode(true)).removeAttribute('id');
  }

  // Marks the column's rows in the tables and its cells in the alignment.
  function markColumn(column) {
    Array.prototype.forEach.call(document.querySelectorAll('.picked'), function (e) { e.classList.remove('picked'); });
    Array.prototype.forEach.call(document.querySelectorAll('tr[data-column="' + column + '"]'), function (row) {
      row.classList.add('picked');
    });
    var header = document.querySelector('.aln th[data-column="' + column + '"]');
    if (!header) return;
    header.classList.add('picked');
    var index = header.cellIndex;
    Array.prototype.forEach.call(document.querySelectorAll('.aln tr'), function (row) {
      if (row.cells[index] && row !== header.parentNode) row.cells[index].classList.add('picked');
    });
    // The alignment scrolls sideways to the column; the page stays where it is.
    var alignment = document.querySelector('.aln');
    alignment.scrollLeft = Math.max(0, header.offsetLeft - alignment.clientWidth / 2);
  }

  function selectionOf(r) {
    return { predicate: function (atom) { return residueOf(atom) === r; } };
  }

  function pick(r, turn) {
    picked = r;
    markColumn(r.column);
    showCard(r);
    restyle();
    if (turn) viewer.center(selectionOf(r), 400);
    document.body.setAttribute('data-picked-column', String(r.column));
  }

  var label = null;
  viewer.setHoverable({}, true, function (atom) {
    var r = residueOf(atom);
    if (!r) return;
    if (label) viewer.removeLabel(label);
    label = viewer.addLabel(r.chain + ' ' + r.name + ' ' + r.number + r.insertion + ', column ' + r.column, { position: { x: atom.x, y: atom.y, z: atom.z }, fontSize: 12,
                                              backgroundColor: 0x222222, backgroundOpacity: 0.8 });
    showCard(r);
    document.body.setAttribute('data-hovered-column', String(r.column));
    viewer.render();
  }, function () {
    if (label) viewer.removeLabel(label);
    label = null;
    viewer.render();
  });
  viewer.setClickable({}, true, function (atom) {
    var r = residueOf(atom);
    if (r) pick(r, false);
  });

  Array.prototype.forEach.call(document.querySelectorAll('tr[data-column]'), function (row) {
    row.addEventListener('click', function () {
      var column = Number(row.getAttribute('data-column'));
      var r = byColumn[column];
      if (r) pick(r, true);
      else {
        markColumn(column);
        card.textContent = 'Column ' + column + ' is not on the structure.';
      }
    });
  });
  chooser.addEventListener('change', restyle);

  restyle();
  viewer.zoomTo({ chain: mappedChains });
  viewer.render();
  var drawnAt = performance.now();

  // Where a column's residue is drawn, in the window's coordinates, for whoever
  // drives the page (the browser tests).
  window.grovetViewer = {
    viewer: viewer,
    drawnAt: drawnAt,  // ms from the page's start to the first frame drawn
    screenPosition: function (column) {
      var r = byColumn[column];
      if (!r) return null;
      var atoms = viewer.selectedAtoms(selectionOf(r));
      var ca = atoms.filter(function (a) { return a.atom === 'CA'; })[0] || atoms[0];
      if (!ca) return null;
      var p = viewer.modelToScreen({ x: ca.x, y: ca.y, z: ca.z });  // page coordinates
      return { x: p.x - window.pageXOffset, y: p.y - window.pageYOffset };
    }
  };
  document.body.setAttribute('data-viewer', 'drawn');
})();
