// SPDX-License-Identifier: GPL-3.0-or-later
// The event page's search: a callsign's contacts from the small index file of its prefix, loaded
// when asked for. Every text from the log is put into the page as text, never as markup.
(function () {
  'use strict';

  var form = document.getElementById('search');
  var input = document.getElementById('call');
  var results = document.getElementById('results');
  var buckets = {};
  (form.getAttribute('data-buckets') || '').split(' ').forEach(function (name) {
    if (name) { buckets[name] = true; }
  });
  var version = form.getAttribute('data-version') || '';
  var loaded = {};
  var waiting = {};
  var asked = 0;

  // As the publisher keys the index: no blanks, upper case, the longest "/" part.
  function baseCall(text) {
    var parts = text.replace(/\s+/g, '').toUpperCase().split('/');
    var best = '';
    parts.forEach(function (part) { if (part.length > best.length) { best = part; } });
    return best;
  }

  function bucketOf(base) {
    return base.slice(0, 4).replace(/[^A-Z0-9]/g, '_');
  }

  // Each index file is a script that hands its part of the index to this function, so that the
  // page works from a web server and opened from disk alike.
  window.tandamoIndex = function (bucket, data) {
    loaded[bucket] = data;
    var callbacks = waiting[bucket] || [];
    delete waiting[bucket];
    callbacks.forEach(function (callback) { callback(data); });
  };

  function load(bucket, done) {
    if (Object.prototype.hasOwnProperty.call(loaded, bucket)) { done(loaded[bucket]); return; }
    if (!buckets[bucket]) { done(null); return; }
    if (waiting[bucket]) { waiting[bucket].push(done); return; }
    waiting[bucket] = [done];
    var script = document.createElement('script');
    script.src = 'idx/' + bucket + '.js?v=' + version;
    script.onerror = function () {
      var callbacks = waiting[bucket] || [];
      delete waiting[bucket];
      callbacks.forEach(function (callback) { callback(null); });
    };
    document.head.appendChild(script);
  }

  function element(tag, text, className) {
    var node = document.createElement(tag);
    if (text !== undefined && text !== null) { node.textContent = text; }
    if (className) { node.className = className; }
    return node;
  }

  function show(state, nodes) {
    while (results.firstChild) { results.removeChild(results.firstChild); }
    nodes.forEach(function (node) { results.appendChild(node); });
    results.setAttribute('data-state', state);
  }

  function dateText(date) {
    return /^\d{8}$/.test(date) ? date.slice(0, 4) + '-' + date.slice(4, 6) + '-' + date.slice(6, 8) : date;
  }

  function timeText(time) {
    return /^\d{6}$/.test(time) ? time.slice(0, 2) + ':' + time.slice(2, 4) + ':' + time.slice(4, 6) : time;
  }

  function answer(shown, station) {
    if (!station) {
      show('missing', [element('p', shown + ' tidak ada di log event ini.', 'message')]);
      return;
    }
    var heading = element('p', null, 'heading');
    heading.appendChild(element('span', station.c, 'station'));
    if (station.n) { heading.appendChild(element('span', station.n, 'holder')); }
    var count = element('p', station.q.length + ' kontak', 'count');
    var table = element('table');
    var head = element('thead');
    var headRow = element('tr');
    ['Callsign', 'Tanggal', 'Jam (UTC)', 'Band', 'Mode', 'Frekuensi', 'RST', 'Kartu'].forEach(function (title) {
      headRow.appendChild(element('th', title));
    });
    head.appendChild(headRow);
    table.appendChild(head);
    var body = element('tbody');
    station.q.forEach(function (qso) {
      var row = element('tr');
      row.appendChild(element('td', qso[0], 'call'));
      row.appendChild(element('td', dateText(qso[1]), 'date'));
      row.appendChild(element('td', timeText(qso[2]), 'time'));
      row.appendChild(element('td', qso[3], 'band'));
      row.appendChild(element('td', qso[4], 'mode'));
      row.appendChild(element('td', qso[5], 'freq'));
      row.appendChild(element('td', qso[6], 'rst'));
      var card = element('td', null, 'card');
      if (qso[7]) {
        var link = element('a', 'PDF');
        link.href = 'cards/' + encodeURIComponent(qso[7]);
        link.setAttribute('download', qso[7]);
        card.appendChild(link);
      } else {
        card.textContent = '-';
      }
      row.appendChild(card);
      body.appendChild(row);
    });
    table.appendChild(body);
    show('found', [heading, count, table]);
  }

  function search(text) {
    var base = baseCall(text);
    if (!base) { show('empty', []); return; }
    var ask = ++asked;
    results.setAttribute('data-state', 'loading');
    load(bucketOf(base), function (data) {
      if (ask !== asked) { return; }
      var station = data && Object.prototype.hasOwnProperty.call(data, base) ? data[base] : null;
      answer(text.replace(/\s+/g, '').toUpperCase(), station);
    });
  }

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    search(input.value);
  });
}());
