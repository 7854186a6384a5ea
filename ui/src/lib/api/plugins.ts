// The desktop framework's own facilities the front end uses, called as "plugin:<facility>|<command>".
export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface PluginMap {
  "plugin:dialog|save": {
    args: { options: { title?: string; defaultPath?: string; filters?: FileFilter[] } };
    reply: string | null;
  };
  "plugin:dialog|open": {
    args: { options: { title?: string; multiple?: boolean; directory?: boolean; filters?: FileFilter[] } };
    reply: string | string[] | null;
  };
  "plugin:notification|notify": { args: { options: { title: string; body?: string } }; reply: null };
  "plugin:autostart|enable": { args: Record<string, never>; reply: null };
  "plugin:autostart|disable": { args: Record<string, never>; reply: null };
  "plugin:autostart|is_enabled": { args: Record<string, never>; reply: boolean };
}

export type PluginName = keyof PluginMap;
