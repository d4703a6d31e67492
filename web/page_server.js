// A small static server for the page on 127.0.0.1: the page's files,
// gzip-compressed when the browser accepts it (as any web host would send
// them), with the bytes sent counted for the benchmark's transfer size.
//   node web/page_server.js FOLDER [PORT]    prints the address, serves until stopped
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.css': 'text/css; charset=utf-8', '.png': 'image/png',
};

function start(folder, port = 0) {
  const root = path.resolve(folder);
  const packed = new Map();  // path -> {mtime, gz}
  const stats = { bytes: 0, files: {} };
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) return res.writeHead(403).end();
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) return res.writeHead(404).end();
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      let body = fs.readFileSync(file);
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let p = packed.get(file);
        if (!p || p.mtime !== st.mtimeMs) packed.set(file, (p = { mtime: st.mtimeMs, gz: zlib.gzipSync(body, { level: 9 }) }));
        body = p.gz;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      stats.bytes += body.length;
      stats.files[name] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  // Compressed once before the first request, as a host keeps them.
  for (const name of fs.readdirSync(root)) {
    const file = path.join(root, name);
    const st = fs.statSync(file);
    if (st.isFile()) packed.set(file, { mtime: st.mtimeMs, gz: zlib.gzipSync(fs.readFileSync(file), { level: 9 }) });
  }
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => resolve({ server, stats, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

module.exports = { start };

if (require.main === module) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node page_server.js FOLDER [PORT]');
    process.exit(2);
  }
  start(folder, Number(port || 8060)).then(({ url }) => console.log(`TORVEL in the browser: open ${url}  (Ctrl+C stops)`));
}
