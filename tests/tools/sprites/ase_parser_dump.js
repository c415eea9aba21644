// Prints what ase-parser, a reader of Aseprite files that is not ours, finds
// in each file named: node ase_parser_dump.js READERS_FOLDER FILE...
// One JSON object a file, each cel's pixels in base64.
const fs = require('fs');
const path = require('path');
const Aseprite = require(path.join(process.argv[2], 'node_modules', 'ase-parser'));

const files = process.argv.slice(3).map((file) => {
  const ase = new Aseprite(fs.readFileSync(file), path.basename(file));
  ase.parse();
  return {
    file,
    width: ase.width,
    height: ase.height,
    colorDepth: ase.colorDepth,
    paletteIndex: ase.paletteIndex,
    palette: ase.palette.colors.map((colour) => [colour.red, colour.green, colour.blue, colour.alpha]),
    layers: ase.layers.map((layer) => ({name: layer.name, visible: layer.flags.visible, blendMode: layer.blendMode,
                                        opacity: layer.opacity})),
    tags: ase.tags.map((tag) => ({name: tag.name, from: tag.from, to: tag.to, direction: tag.animDirection})),
    slices: ase.slices.map((slice) => ({name: slice.name, keys: slice.keys})),
    frames: ase.frames.map((frame) => ({
      duration: frame.frameDuration,
      cels: frame.cels.map((cel) => ({layer: cel.layerIndex, x: cel.xpos, y: cel.ypos, w: cel.w, h: cel.h,
                                      type: cel.celType, link: cel.link,
                                      pixels: cel.rawCelData ? Buffer.from(cel.rawCelData).toString('base64') : null})),
    })),
  };
});
process.stdout.write(JSON.stringify(files));
