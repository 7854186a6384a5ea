// A screen's data load: the error text to show with a retry (empty once a load worked), and
// whether any load has answered yet, so that an empty list is not shown before the data came.
import { describe } from "./services.svelte";

export class ScreenLoad {
  error = $state("");
  loaded = $state(false);
  readonly #source: string;
  readonly #fetch: () => Promise<void>;

  // source names the load in the front-end log when it fails in an unexpected way.
  constructor(source: string, fetch: () => Promise<void>) {
    this.#source = source;
    this.#fetch = fetch;
  }

  // A bound function: it stands as a retry button's handler or an event listener.
  readonly run = async (): Promise<void> => {
    try {
      await this.#fetch();
      this.error = "";
    } catch (err) {
      this.error = describe(err, this.#source);
    } finally {
      this.loaded = true;
    }
  };
}
