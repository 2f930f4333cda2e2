// Prints what the real Mermaid parser holds for each erDiagram text: reads a JSON array of texts on
// standard input, writes a JSON array with one result per text on standard output:
//   {"ok": true, "entities": [{"name", "alias", "attributes": [{"type", "name", "keys"}]}],
//    "relationships": [{"entityA", "entityB", "cardAtA", "cardAtB", "role"}]}
//   {"ok": false, "error": "..."}
// Entity codes ("#quot;", "#92;") are decoded as Mermaid's renderer shows them.
import mermaid from 'mermaid';

mermaid.initialize({ startOnLoad: false });

const cardinalities = {
  ONLY_ONE: 'One',
  ZERO_OR_ONE: 'ZeroOrOne',
  ONE_OR_MORE: 'Many',
  ZERO_OR_MORE: 'ZeroOrMany',
};

const named = { quot: '"', amp: '&', lt: '<', gt: '>', apos: "'", nbsp: '\u00a0' };

function decode(text) {
  if (typeof text !== 'string') return text;
  // Mermaid's own markers of an entity code, then the HTML entity they stand for.
  const html = text.replace(/ﬂ°°/g, '&#').replace(/ﬂ°/g, '&').replace(/¶ß/g, ';');
  return html.replace(/&#(\d+);|&(\w+);/g, (whole, code, name) => {
    if (code !== undefined) return String.fromCodePoint(Number(code));
    return Object.prototype.hasOwnProperty.call(named, name) ? named[name] : whole;
  });
}

async function structure(text) {
  try {
    const diagram = await mermaid.mermaidAPI.getDiagramFromText(text);
    const db = diagram.db;
    const byId = new Map();
    const entities = [];
    for (const [name, entity] of db.getEntities()) {
      byId.set(entity.id, name);
      entities.push({
        name,
        alias: decode(entity.alias || ''),
        attributes: (entity.attributes || []).map((a) => ({
          type: a.type,
          name: a.name,
          keys: a.keys || [],
        })),
      });
    }
    const relationships = db.getRelationships().map((r) => ({
      entityA: byId.get(r.entityA) ?? r.entityA,
      entityB: byId.get(r.entityB) ?? r.entityB,
      // relSpec.cardB is the end at entityA, cardA the end at entityB.
      cardAtA: cardinalities[r.relSpec.cardB] ?? r.relSpec.cardB,
      cardAtB: cardinalities[r.relSpec.cardA] ?? r.relSpec.cardA,
      role: decode(r.roleA ?? ''),
    }));
    return { ok: true, entities, relationships };
  } catch (e) {
    return { ok: false, error: String(e && e.message ? e.message : e).split('\n')[0] };
  }
}

let input = '';
process.stdin.setEncoding('utf8');
for await (const chunk of process.stdin) input += chunk;
const texts = JSON.parse(input);
const results = [];
for (const text of texts) results.push(await structure(text));
process.stdout.write(JSON.stringify(results));
