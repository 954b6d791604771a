// The page's sound output: plays the demo's 8-bit unsigned stereo samples as they arrive from
// the page, in order, and tells the page how many it has played so that the page mixes ahead.
// It also says at which of the context's frames the music's first sample played, which ties the
// music to the context's output timestamps. With `recordFrames`, it keeps the first frames it
// played (for the page's tests).
class VelquintOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chunks = [];
    this.offset = 0;
    this.played = 0;
    this.underruns = 0;
    this.started = false;
    this.firstFrame = null;
    this.calls = 0;
    const recordFrames = options.processorOptions.recordFrames || 0;
    this.recorded = new Uint8Array(recordFrames * 2);
    this.recordedBytes = 0;
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message instanceof Uint8Array) {
        this.chunks.push(message);
        this.started = true;
      } else if (message.stop) {
        // What is dropped counts as played, so that the page's count of what is still queued
        // starts from nothing when the music starts again.
        for (const chunk of this.chunks) this.played += chunk.length / 2;
        this.played -= this.offset / 2;
        this.chunks = [];
        this.offset = 0;
        this.started = false;  // silence from now on is the end, not a gap
        this.firstFrame = null;
        this.report();
      } else if (message.sendRecording) {
        this.port.postMessage({ recording: this.recorded.slice(0, this.recordedBytes) });
      }
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    for (let i = 0; i < left.length; ++i) {
      let l = 128;
      let r = 128;
      if (this.chunks.length > 0) {
        const chunk = this.chunks[0];
        if (this.firstFrame === null) this.firstFrame = currentFrame + i;
        l = chunk[this.offset];
        r = chunk[this.offset + 1];
        this.offset += 2;
        ++this.played;
        if (this.offset >= chunk.length) {
          this.chunks.shift();
          this.offset = 0;
        }
      } else if (this.started) {
        ++this.underruns;
      }
      if (this.started && this.recordedBytes < this.recorded.length) {
        this.recorded[this.recordedBytes++] = l;
        this.recorded[this.recordedBytes++] = r;
      }
      left[i] = (l - 128) / 128;
      right[i] = (r - 128) / 128;
    }
    if (++this.calls % 8 === 0) this.report();
    return true;
  }

  report() {
    this.port.postMessage({ played: this.played, underruns: this.underruns, firstFrame: this.firstFrame });
  }
}

registerProcessor('velquint-output', VelquintOutput);
