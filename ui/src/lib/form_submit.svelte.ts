// A form's submit to the native side: busy while it runs, so that the submit button waits, and
// the error text shown under the form (a check of the input may set one too).
import { describe } from "./services.svelte";

export class FormSubmit {
  busy = $state(false);
  error = $state("");

  // source names the step in the front-end log when it fails in an unexpected way.
  async run(source: string, step: () => Promise<void>): Promise<void> {
    this.busy = true;
    try {
      await step();
    } catch (err) {
      this.error = describe(err, source);
    } finally {
      this.busy = false;
    }
  }
}
