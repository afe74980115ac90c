// Types of kest-harness for import; the declarations are those of require() (index.d.cts).
export * from './index.cjs';
