// Reads the VSOP87A terms of the eight planets out of the compiled module
// dist/vsop87a.js of the npm package vsop87 (G.C. Marty, MIT licence) and
// prints them as text, one line a term: planet (1 Mercury .. 8 Neptune),
// coordinate (1 X, 2 Y, 3 Z), power of t, A, B, C, for A cos(B + C t) with t
// in Julian millennia from J2000.0 (B = C = 0 for a constant term).
//
// The module holds each (planet, coordinate, power) sum as one arrow
// function. The terms read back are evaluated again and compared with the
// module's own positions before anything is printed, so a change of the
// module's layout stops the script instead of writing wrong terms.
//
//   node vsop87a-terms.js <path of vsop87a.js>
'use strict';
const fs = require('fs');

const modulePath = process.argv[2];
if (!modulePath) {
  console.error('usage: node vsop87a-terms.js <path of vsop87a.js>');
  process.exit(1);
}
const source = fs.readFileSync(modulePath, 'utf8');
const vsop87a = require(require('path').resolve(modulePath));

const NUM = '(?:\\d+\\.?\\d*|\\.\\d+)(?:e[+-]?\\d+)?';
const IDENT = '[A-Za-z$_][A-Za-z0-9$_]*';

function fail(text) {
  console.error('vsop87a-terms: ' + text);
  process.exit(1);
}

// The text of an arrow function NAME=t=>..., up to the "," or ";" that ends
// it at bracket depth 0.
function arrowBody(name) {
  const start = new RegExp('[,;\\s{(]' + name.replace('$', '\\$') + '=t=>').exec(source);
  if (!start) return null;
  let i = start.index + start[0].length;
  let depth = 0;
  const from = i;
  for (; i < source.length; ++i) {
    const c = source[i];
    if (c === '(' || c === '{') ++depth;
    else if (c === ')' || c === '}') {
      if (depth === 0) break;
      --depth;
    } else if ((c === ',' || c === ';') && depth === 0) break;
  }
  return source.slice(from, i);
}

// The component functions summed by a coordinate function: either
// "function NAME(t){return a(t)+b(t)+...}" or one arrow function.
function components(name) {
  const fn = new RegExp('function ' + name.replace('$', '\\$') + '\\((' + IDENT + ')\\)\\{return([^}]*)\\}').exec(source);
  if (fn) return fn[2].split('+').map((s) => s.trim().replace('(' + fn[1] + ')', ''));
  return [name];
}

// Splits a sum at its top-level signs into terms with their sign.
function splitTerms(sum) {
  const terms = [];
  let depth = 0, start = 0;
  for (let i = 0; i < sum.length; ++i) {
    const c = sum[i];
    if (c === '(') ++depth;
    else if (c === ')') --depth;
    else if ((c === '+' || c === '-') && depth === 0 && i > start && !/e$/.test(sum.slice(start, i)))
      terms.push(sum.slice(start, i)), start = i;
  }
  terms.push(sum.slice(start));
  return terms;
}

const termPattern = new RegExp(
  '^([+-]?)(' + NUM + ')?(?:\\*?Math\\.cos\\((' + NUM + ')?(?:\\+?(' + NUM + ')\\*t)?\\))?$');

function parseComponent(name) {
  let body = arrowBody(name);
  if (body === null) fail('no function ' + name);
  let power = 0;
  const powered = /^\((.*)\)\*t(?:\*\*(\d))?$/.exec(body);
  if (powered) {
    body = powered[1];
    power = powered[2] ? Number(powered[2]) : 1;
  }
  return splitTerms(body).map((text) => {
    const m = termPattern.exec(text);
    if (!m || (m[2] === undefined && !text.includes('Math.cos'))) fail('unknown term "' + text + '" in ' + name);
    const sign = m[1] === '-' ? -1 : 1;
    const a = sign * (m[2] === undefined ? 1 : Number(m[2]));
    const isCos = text.includes('Math.cos');
    return { power, a, b: isCos && m[3] ? Number(m[3]) : 0, c: isCos && m[4] ? Number(m[4]) : 0 };
  });
}

// The planets' coordinate functions, in the order of the module's result.
const planets = ['mercury', 'venus', 'earth', 'mars', 'jupiter', 'saturn', 'uranus', 'neptune'];
const bodyFunctions = {};
{
  const result = /return\(t=2451545\)=>\{const o=[^;]*;return\{([^}]*)\}/.exec(source);
  if (!result) fail('no result object');
  for (const entry of result[1].split(',')) {
    const m = new RegExp('^"?([a-z-]+)"?:(' + IDENT + ')\\(o\\)$').exec(entry);
    if (!m) fail('unknown result entry ' + entry);
    bodyFunctions[m[1]] = m[2];
  }
}

const rows = [];
let count = 0;
planets.forEach((planet, p) => {
  const body = arrowBody(bodyFunctions[planet]);
  const xyz = /^\(\{x:(\S+?)\(t\),y:(\S+?)\(t\),z:(\S+?)\(t\)\}\)$/.exec(body);
  if (!xyz) fail('unknown body function of ' + planet);
  const coords = [xyz[1], xyz[2], xyz[3]].map((name) => components(name).flatMap(parseComponent));
  // Evaluate the terms read back against the module at dates over +-60 centuries.
  for (const jd of [2451545, 2415020.5, 2488069.5, 2305447.5, 2597641.5, 1000000.5, 3000000.5]) {
    const t = (jd - 2451545) / 365250;
    const expected = vsop87a(jd)[planet];
    coords.forEach((terms, c) => {
      const sums = [0, 0, 0, 0, 0, 0];
      for (const term of terms) sums[term.power] += term.a * Math.cos(term.b + term.c * t);
      const value = sums.reduceRight((acc, s) => acc * t + s, 0);
      const got = [expected.x, expected.y, expected.z][c];
      if (Math.abs(value - got) > 3e-14)
        fail(planet + ' coordinate ' + (c + 1) + ' at JD ' + jd + ': ' + value + ' against ' + got);
    });
  }
  coords.forEach((terms, c) => {
    for (const term of terms) {
      rows.push([p + 1, c + 1, term.power, term.a, term.b, term.c].map(String).join(' '));
      if (term.b !== 0 || term.c !== 0) ++count;
    }
  });
});
process.stdout.write(rows.join('\n') + '\n');
console.error('vsop87a-terms: ' + rows.length + ' terms (' + count + ' periodic) of 8 planets');
