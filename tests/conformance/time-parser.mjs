// Prints the median time in milliseconds that mermaidAPI.getDiagramFromText takes on the file named by
// the first argument (after one warm-up run), for the benchmark that compares our reader with it.
import { readFileSync } from 'node:fs';
import mermaid from 'mermaid';

mermaid.initialize({ startOnLoad: false });
const text = readFileSync(process.argv[2], 'utf8');
await mermaid.mermaidAPI.getDiagramFromText(text);
const times = [];
for (let i = 0; i < 5; ++i) {
  const start = process.hrtime.bigint();
  await mermaid.mermaidAPI.getDiagramFromText(text);
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(1));
