// A static server for build/web on 127.0.0.1, as a plain web host would serve it: files with
// their types, gzip when the browser asks, and no cross-origin isolation headers.
//   node tools/web/serve.js DIR [PORT]     (PORT 0 or none: any free port; the port is printed)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.otf': 'font/otf', '.ttf': 'font/ttf', '.data': 'application/octet-stream', '.css': 'text/css',
};

function serve(root, port) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let file;
    try {
      const url = new URL(req.url, 'http://localhost');
      file = path.join(root, decodeURIComponent(url.pathname));
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (!file.startsWith(root + path.sep) && file !== root) { res.writeHead(403).end(); return; }
    if (file === root || file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (error, body) => {
      if (error) { res.writeHead(404).end('not found'); return; }
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = zlib.gzipSync(body, { level: 6 });
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve) => server.listen(port || 0, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  serve(process.argv[2] || 'build/web', Number(process.argv[3] || 0)).then((server) => {
    console.log(`serving ${process.argv[2] || 'build/web'} on http://127.0.0.1:${server.address().port}/`);
  });
}
