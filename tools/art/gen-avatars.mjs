// Renders the 106 player avatars as SVG with DiceBear (seeded, so always the same pictures).
// Only styles whose artwork is CC0 or CC BY 4.0; the credits list them.
import { createAvatar } from '@dicebear/core';
import * as adventurer from '@dicebear/adventurer';
import * as bigSmile from '@dicebear/big-smile';
import * as lorelei from '@dicebear/lorelei';
import * as micah from '@dicebear/micah';
import * as personas from '@dicebear/personas';
import * as funEmoji from '@dicebear/fun-emoji';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const outDir = process.argv[2];
mkdirSync(outDir, { recursive: true });
const styles = [
  ['adventurer', adventurer], ['big-smile', bigSmile], ['personas', personas],
  ['lorelei', lorelei], ['micah', micah], ['fun-emoji', funEmoji],
];
const index = [];
for (let n = 1; n <= 106; n++) {
  const [name, style] = styles[(n - 1) % styles.length];
  const svg = createAvatar(style, { seed: `tarkel-${n}`, size: 256 }).toString();
  writeFileSync(join(outDir, `${n}.svg`), svg);
  index.push({ n, style: name, licence: style.meta?.license?.name ?? style.default?.meta?.license?.name,
               creator: style.meta?.creator ?? style.default?.meta?.creator,
               source: style.meta?.source ?? style.default?.meta?.source });
}
writeFileSync(join(outDir, 'index.json'), JSON.stringify(index, null, 1));
