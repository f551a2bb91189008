// The threaded page's audio callback: reads the player's ring straight from
// the program's shared memory at the play cursor and adds the bytes it took
// to the play count, which the output thread polls.
class RingProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { buffer, ring, bytes, played } = options.processorOptions;
    this.samples = new Int16Array(buffer, ring, bytes / 2);
    this.frames = bytes / 4;
    this.played = new BigUint64Array(buffer, played, 1);
    this.cursor = 0;
    this.captureLeft = 0;
    this.port.onmessage = (event) => { this.captureLeft = event.data.captureFrames; };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    for (let i = 0; i < left.length; ++i) {
      left[i] = this.samples[2 * this.cursor] / 32768;
      right[i] = this.samples[2 * this.cursor + 1] / 32768;
      this.cursor = (this.cursor + 1) % this.frames;
    }
    Atomics.add(this.played, 0, BigInt(left.length * 4));
    if (this.captureLeft > 0) {
      this.port.postMessage({ left: left.slice(), right: right.slice() });
      this.captureLeft -= left.length;
    }
    return true;
  }
}

registerProcessor("vorn-ring", RingProcessor);
