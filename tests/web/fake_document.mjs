// A small stand-in for the page's document, built from the real web/index.html: just the
// elements and the DOM members that the page script touches.
import { readFileSync } from 'node:fs';

const escape = (text) =>
  String(text).replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');
const unescape = (markup) =>
  markup.replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&amp;', '&');

class FakeElement {
  #markup;
  #listeners = new Map();

  constructor(doc, id, tag, markup) {
    this.doc = doc;
    this.id = id;
    this.tagName = tag.toUpperCase();
    this.#markup = markup;
    this.hidden = false;
    this.disabled = false;
    this.value = '';
    this.selected = false;
  }

  get innerHTML() {
    return this.#markup;
  }
  set innerHTML(markup) {
    this.#markup = String(markup);
  }
  get textContent() {
    return unescape(this.#markup.replace(/<[^>]*>/g, ''));
  }
  set textContent(text) {
    this.#markup = escape(text);
  }

  addEventListener(type, listener) {
    this.#listeners.set(type, [...(this.#listeners.get(type) ?? []), listener]);
  }
  // Like a user's action: returns the event so that tests can see preventDefault(). The event
  // bubbles up to the document.
  dispatch(type) {
    const event = {
      type,
      target: this,
      defaultPrevented: false,
      preventDefault() {
        this.defaultPrevented = true;
      },
    };
    for (const listener of this.#listeners.get(type) ?? []) listener(event);
    for (const listener of this.doc.listeners.get(type) ?? []) listener(event);
    return event;
  }

  focus() {
    this.doc.activeElement = this;
    this.selected = false;
  }
  select() {
    this.selected = true;
  }
}

const page = readFileSync(new URL('../../web/index.html', import.meta.url), 'utf8');

// The element with this id in the real document, with its markup and hidden attribute.
function parse(id) {
  const open = new RegExp(`<(\\w+)\\s[^>]*\\bid="${id}"[^>]*>`).exec(page);
  if (open === null) throw new Error(`no element #${id} in index.html`);
  const [tag, name] = open;
  const start = open.index + tag.length;
  const end = name === 'input' ? start : page.indexOf(`</${name}>`, start);
  return { name, markup: page.slice(start, end), hidden: /\shidden[\s>]/.test(tag) };
}

export function fakeDocument() {
  const doc = { activeElement: null, elements: {}, listeners: new Map() };
  doc.addEventListener = (type, listener) => {
    doc.listeners.set(type, [...(doc.listeners.get(type) ?? []), listener]);
  };
  for (const id of ['form', 'url', 'conectar', 'navegador', 'error', 'titulo', 'subtitulo']) {
    const { name, markup, hidden } = parse(id);
    const element = new FakeElement(doc, id, name, name === 'form' ? '' : markup);
    element.hidden = hidden;
    doc.elements[id] = element;
  }
  doc.getElementById = (id) => doc.elements[id] ?? null;
  return doc;
}
