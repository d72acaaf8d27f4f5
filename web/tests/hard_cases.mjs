// The hard-case table (testing/hard_cases.txt) as the web tests read it:
// views with their viewgen values as text, seeds, each with the SHA-256 of
// the file the Linux build makes.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTable = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'testing', 'hard_cases.txt');

export function readHardCases() {
  const rows = [];
  for (const line of readFileSync(kTable, 'utf8').split('\n')) {
    const fields = line.trim().split(/\s+/);
    if (fields[0] === 'view' && fields.length === 6)
      rows.push({ kind: 'view', values: fields.slice(1, 4), nearBound: fields[4] === '-' ? -1 : Number(fields[4]),
                  sha256: fields[5] });
    else if (fields[0] === 'seed' && fields.length === 3)
      rows.push({ kind: 'seed', values: [fields[1]], sha256: fields[2] });
  }
  return rows;
}

export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
