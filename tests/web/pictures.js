// The picture as the page shows it, read from a screenshot of the stage (what the compositor
// made of the canvas, as the user sees it), and held to the native window's picture of the
// same frame at the same size.
'use strict';

const native = require('./native.js');

// How far a colour component of the page's picture may be from the native window's: both
// blend the last, linear step of the sharp plan with 8-bit weights, but round them apart. A
// picture one pixel off, or scaled by another plan, is off by far more along every edge.
const kTolerance = 16;

// The stage's box in CSS pixels and its size in device pixels.
async function stageBox(page) {
  return page.$eval('#stage', (stage) => {
    const r = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    return {x: r.x, y: r.y, width: r.width, height: r.height,
            device: {width: Math.round(r.width * ratio), height: Math.round(r.height * ratio)}};
  });
}

// Compares the stage on the screen with frame `number` of the native show (`keys`, `args` as
// native.framePng takes them) drawn as the window draws it at the stage's size. Returns
// {width, height, worst, over, at}: the largest difference, how many pixels are over the
// tolerance and where the first of them is.
async function compareWithNative(page, keys, number, args = []) {
  const box = await stageBox(page);
  const shot = await page.screenshot({type: 'png', clip: {x: box.x, y: box.y, width: box.width, height: box.height}});
  const expected = native.framePng(keys, number, {shown: box.device, args});
  return page.evaluate(async (actual, wanted, tolerance) => {
    const pixels = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [a, b] = [await pixels(actual), await pixels(wanted)];
    // A screenshot's clip is whole CSS pixels: at a fractional stage it has a row or column
    // fewer than the stage.
    if (Math.abs(a.width - b.width) > 1 || Math.abs(a.height - b.height) > 1) {
      return {size: `${a.width}x${a.height} on the screen, ${b.width}x${b.height} native`};
    }
    const width = Math.min(a.width, b.width);
    const height = Math.min(a.height, b.height);
    let worst = 0;
    let over = 0;
    let at = null;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const i = 4 * (y * a.width + x);
        const j = 4 * (y * b.width + x);
        const d = Math.max(Math.abs(a.data[i] - b.data[j]), Math.abs(a.data[i + 1] - b.data[j + 1]),
                           Math.abs(a.data[i + 2] - b.data[j + 2]));
        worst = Math.max(worst, d);
        if (d > tolerance) {
          over++;
          if (!at) at = {x, y};
        }
      }
    }
    return {width, height, worst, over, at};
  }, Buffer.from(shot).toString('base64'), expected.toString('base64'), kTolerance);
}

module.exports = {compareWithNative, kTolerance};
