#!/usr/bin/env node
// Times polars' CSV read and write (nodejs-polars, the Rust engine of the Python
// package) on the CSV benchmarks' sample (bench/csv_sample.h):
//
//   NODE_PATH=DIR/node_modules node bench/csv_polars_peer.js FILE [RUNS]
//   POLARS_MAX_THREADS=1 ...   the same on one thread
//
// FILE is the sample as bench/csv_peer.py writes it. nodejs-polars and its
// platform package (nodejs-polars-linux-x64-gnu of the same version) come from
// the npm registry into a directory outside the repository. Prints the median
// and best of RUNS reads with type detection (and the processor time they took
// over all threads), and of RUNS writes of what was read.
const fs = require("fs");
const os = require("os");
const path = require("path");
const pl = require("nodejs-polars");

const file = process.argv[2];
const runs = Number(process.argv[3] || 5);
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const reads = [];
const readCpu = [];
let df;
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  const cpu = process.cpuUsage();
  df = pl.readCSV(file, { hasHeader: false, inferSchemaLength: 1000 });
  const used = process.cpuUsage(cpu);
  reads.push(Number(process.hrtime.bigint() - start) / 1e6);
  readCpu.push((used.user + used.system) / 1e3);
}
const out = path.join(os.tmpdir(), `csv-polars-peer-${process.pid}.csv`);
const writes = [];
const writeCpu = [];
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  const cpu = process.cpuUsage();
  df.writeCSV(out, { includeHeader: false });
  const used = process.cpuUsage(cpu);
  writes.push(Number(process.hrtime.bigint() - start) / 1e6);
  writeCpu.push((used.user + used.system) / 1e3);
}
const size = fs.statSync(out).size;
fs.unlinkSync(out);
console.log(
  `polars ${pl.version}, threads ${process.env.POLARS_MAX_THREADS || "all"}: ${df.height} rows x ${df.width}; ` +
    `read median ${median(reads).toFixed(0)} ms (best ${Math.min(...reads).toFixed(0)}, ` +
    `processor time of all threads ${median(readCpu).toFixed(0)} ms), ` +
    `write median ${median(writes).toFixed(0)} ms (best ${Math.min(...writes).toFixed(0)}, ` +
    `processor time ${median(writeCpu).toFixed(0)} ms), ${size} bytes`,
);
