// Prints what mxGraph's own codec (mxgraph 4.2.2) holds for uncompressed draw.io files: reads the files
// named as arguments, or one file on standard input when none is named, and writes a JSON array with one
// result per file on standard output:
//   {"file", "pages": [{"id", "name", "cells", "vertices": [...], "edges": [...]}], "error"?}
//   vertex: {"id", "value", "text", "style", "parent", "geometry": {"x", "y", "width", "height"}}
//   edge:   {"id", "value", "text", "style", "parent", "source", "target"}
// "cells" counts the <mxCell> elements of the page; vertices and edges are those the decoded model holds
// below its root, so a cell the codec dropped shows as a difference. "text" is the value as draw.io
// shows it: the HTML of an html=1 cell rendered to plain text. A page whose decoding throws, or that holds
// no <mxGraphModel>, has an "error" and no cells; an unreadable file has an "error" and no pages.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { JSDOM } from 'jsdom';

const require = createRequire(import.meta.url);
const dom = new JSDOM('<!DOCTYPE html><html><head></head><body></body></html>');

// mxGraph is written for a browser: it reads these globals when it loads.
globalThis.window = dom.window;
for (const name of ['document', 'navigator', 'DOMParser', 'XMLSerializer', 'Node', 'XMLHttpRequest']) {
  if (!(name in globalThis)) globalThis[name] = dom.window[name];
}

const mx = require('mxgraph')({ mxLoadResources: false, mxLoadStylesheets: false });
// The codec finds the class of each element by its name on window.
for (const [name, value] of Object.entries(mx)) window[name] = value;
const { mxCodec, mxGraphModel } = mx;

function message(e) {
  return String(e && e.message ? e.message : e).split('\n')[0];
}

function valueText(value) {
  if (value == null) return '';
  if (typeof value === 'string') return value;
  // A user object: draw.io shows its label attribute.
  if (value.nodeType === 1) return value.getAttribute('label') ?? '';
  return String(value);
}

function shownText(cell) {
  const value = valueText(cell.value);
  if (!/(^|;)html=1(;|$)/.test(cell.style ?? '')) return value;
  const div = dom.window.document.createElement('div');
  div.innerHTML = value;
  return div.textContent;
}

function geometryOf(cell) {
  const g = cell.geometry;
  return g ? { x: g.x, y: g.y, width: g.width, height: g.height } : null;
}

function decodePage(diagram) {
  const page = { id: diagram.getAttribute('id') ?? '', name: diagram.getAttribute('name') ?? '' };
  const node = Array.from(diagram.children).find((child) => child.nodeName === 'mxGraphModel');
  if (!node) return { ...page, error: 'no mxGraphModel element (compressed page?)' };
  page.cells = node.getElementsByTagName('mxCell').length;
  try {
    const model = new mxGraphModel();
    new mxCodec(node.ownerDocument).decode(node, model);
    const vertices = [];
    const edges = [];
    const visit = (cell) => {
      for (const child of cell.children ?? []) {
        const parent = cell.id ?? null;
        if (child.vertex) {
          vertices.push({ id: child.id, value: valueText(child.value), text: shownText(child),
                          style: child.style ?? '', parent, geometry: geometryOf(child) });
        } else if (child.edge) {
          edges.push({ id: child.id, value: valueText(child.value), text: shownText(child),
                       style: child.style ?? '', parent,
                       source: child.source ? child.source.id : null,
                       target: child.target ? child.target.id : null });
        }
        visit(child);
      }
    };
    const root = model.getRoot();
    if (!root) throw new Error('the model holds no root cell');
    visit(root);
    return { ...page, vertices, edges };
  } catch (e) {
    return { ...page, error: message(e) };
  }
}

function structure(file, xml) {
  try {
    const doc = new dom.window.DOMParser().parseFromString(xml, 'text/xml');
    const fault = doc.getElementsByTagName('parsererror')[0];
    if (fault) throw new Error('not well-formed XML: ' + fault.textContent.trim());
    const top = doc.documentElement;
    // A bare <mxGraphModel> file is one page.
    const diagrams = top.nodeName === 'mxGraphModel' ? [top] : Array.from(top.getElementsByTagName('diagram'));
    const pages = diagrams.map((d) => (d === top ? decodeBare(d) : decodePage(d)));
    return { file, pages };
  } catch (e) {
    return { file, error: message(e) };
  }
}

function decodeBare(node) {
  const wrapper = node.ownerDocument.createElement('diagram');
  node.parentNode.replaceChild(wrapper, node);
  wrapper.appendChild(node);
  return decodePage(wrapper);
}

const files = process.argv.slice(2);
const results = [];
if (files.length === 0) {
  results.push(structure('-', readFileSync(0, 'utf8')));
} else {
  for (const file of files) {
    let xml;
    try {
      xml = readFileSync(file, 'utf8');
    } catch (e) {
      results.push({ file, error: message(e) });
      continue;
    }
    results.push(structure(file, xml));
  }
}
process.stdout.write(JSON.stringify(results));
