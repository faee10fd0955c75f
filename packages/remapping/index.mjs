// The drop-in for ES modules: remapping's default export.
export { default } from 'vornik-sourcemap/remapping';
